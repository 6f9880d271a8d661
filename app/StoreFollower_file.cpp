#include "app/StoreFollower.h"

#include "settings/MessageList.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace {

// A writer's burst (a temporary file, a rename, a lock file) settles into one
// reading; a hand edit that truncates and then writes is read once complete.
constexpr int SettleMs = 100;

class Follower : public QObject
{
public:
    Follower(std::function<void()> changed, const QString &file)
        : m_changed(std::move(changed)), m_file(QFileInfo(file).absoluteFilePath())
    {
        // Writers replace the file by renaming a new one over it, which ends
        // a watch on the file itself: the folder sees every such change.
        const QString folder = QFileInfo(m_file).absolutePath();
        QDir().mkpath(folder);
        m_watch.addPath(folder);
        watchFile();
        m_settle.setSingleShot(true);
        m_settle.setInterval(SettleMs);
        connect(&m_watch, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
        connect(&m_watch, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
        connect(&m_settle, &QTimer::timeout, this, &Follower::reread);
    }

private:
    void watchFile()
    {
        if (!m_watch.files().contains(m_file) && QFileInfo::exists(m_file))
            m_watch.addPath(m_file);
    }

    void reread()
    {
        watchFile();
        MessageList::rereadStore();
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
