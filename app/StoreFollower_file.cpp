#include "app/StoreFollower.h"

#include "settings/MessageList.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

namespace {

// A writer's burst (a temporary file, a rename, a lock file) settles into one
// reading.
constexpr int SettleMs = 100;
// A file another program is still writing is looked at again this often
// until it is whole.
constexpr int UnsettledMs = 200;

// The folder itself, or the nearest one above it that exists.
QString nearestFolder(QString folder)
{
    while (!QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        if (up == folder)
            break;
        folder = up;
    }
    return folder;
}

class Follower : public QObject
{
public:
    Follower(std::function<void()> changed, const QString &file)
        : m_changed(std::move(changed)), m_file(QFileInfo(file).absoluteFilePath())
    {
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        watch();
        m_settle.setSingleShot(true);
        m_settle.setInterval(SettleMs);
        connect(&m_watch, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
        connect(&m_watch, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
        connect(&m_settle, &QTimer::timeout, this, &Follower::reread);
    }

private:
    // Writers replace the file by renaming a new one over it, which ends a
    // watch on the file itself: its folder sees every such change. When the
    // folder is deleted, the nearest one above it sees it come back; when the
    // file is a link into another folder (a synced one), that folder and the
    // file there are watched as well.
    void watch()
    {
        QSet<QString> wanted;
        const QFileInfo info(m_file);
        if (info.exists())
            wanted << m_file;
        wanted << nearestFolder(info.absolutePath());
        if (info.isSymLink()) {
            const QString target = info.symLinkTarget();
            if (QFileInfo::exists(target))
                wanted << target;
            wanted << nearestFolder(QFileInfo(target).absolutePath());
        }
        QStringList gone, added;
        for (const QString &path : m_watch.files() + m_watch.directories()) {
            if (!wanted.contains(path))
                gone << path;
        }
        if (!gone.isEmpty())
            m_watch.removePaths(gone);
        const QStringList now = m_watch.files() + m_watch.directories();
        for (const QString &path : std::as_const(wanted)) {
            if (!now.contains(path))
                added << path;
        }
        if (!added.isEmpty())
            m_watch.addPaths(added);
    }

    void reread()
    {
        watch();
        if (!MessageList::rereadStore()) {
            // Still being written: shown once it is whole.
            m_settle.start(UnsettledMs);
            return;
        }
        m_settle.setInterval(SettleMs);
        m_changed();
    }

    std::function<void()> m_changed;
    QString m_file;
    QFileSystemWatcher m_watch;
    QTimer m_settle;
};

} // namespace

namespace StoreFollower {

std::unique_ptr<QObject> start(std::function<void()> changed)
{
    const QString file = SettingsStore::fileName();
    if (file.isEmpty())
        return nullptr;
    return std::make_unique<Follower>(std::move(changed), file);
}

} // namespace StoreFollower
