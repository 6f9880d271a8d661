#include "settings/SettingsStore.h"

#include "fileio/AtomicFile.h"
#include "fileio/RegularFile.h"
#include "settings/ConfigFolder.h"
#include "settings/IniText.h"
#include "settings/MessageList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <optional>
#include <utility>

// The store as a file in the INI form: $XDG_CONFIG_HOME/Notavo/Notavo.conf.
// It is read whole into a document; saves wait in memory and are written, over
// the file as it is on disk at that moment, in one atomic rewrite. No lock
// file: the single-instance lock already keeps one writer per user.
namespace SettingsStore {

namespace {

// Far beyond a full list of messages of any sensible length; a larger file is not ours,
// and reading it would cost the note its memory and its speed at every save.
constexpr qint64 SizeLimit = 4 * 1024 * 1024;

using Key = std::pair<QString, QString>;

struct Store
{
    QString override;
    bool loaded = false;
    IniText::Document document;
    // The file as it was last read or written, to see whether it changed.
    RegularFile::Status diskStatus = RegularFile::Status::Missing;
    QByteArray diskBytes;
    // Why nothing may be written to the file, when it cannot be.
    QString blocked;
    // Saved and not written yet: a text, or nothing for a deleted key.
    std::map<Key, std::optional<QString>> pending;
    QString notice;
    bool syncQueued = false;
    bool flushAtExit = false;
};

Store &s()
{
    static Store store;
    return store;
}

QString storeFile()
{
    return s().override.isEmpty() ? ConfigFolder::path() + QStringLiteral("/Notavo/Notavo.conf") : s().override;
}

// Moves a file the store cannot use out of the way, so that the next write
// starts a new file instead of losing the old one. The old file stays for
// the user to recover, and the user is told where.
void setAside(const QString &path, const QString &why)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; RegularFile::kindOf(aside) != RegularFile::Kind::None; ++n)
        aside = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    if (QFile::rename(path, aside)) {
        s().diskStatus = RegularFile::Status::Missing;
        s().diskBytes.clear();
        s().notice = QStringLiteral("Notavo's settings file %1, so Notavo started a new one. Your old file was "
                                    "kept, unchanged, as\n%2")
                         .arg(why, QDir::toNativeSeparators(aside));
        return;
    }
    s().blocked = path;
    s().notice = QStringLiteral("Notavo's settings file %1, and it could not be moved aside:\n%2\n"
                                "Nothing will be saved until that file is moved or removed.")
                     .arg(why, QDir::toNativeSeparators(path));
}

// Reads the file into the document. Only a file that is ours and readable is
// taken; anything else leaves an empty document (defaults everywhere).
void load(const RegularFile::Result &read)
{
    Store &st = s();
    const QString path = storeFile();
    st.document = IniText::Document();
    st.diskStatus = read.status;
    st.diskBytes = read.bytes;
    st.blocked.clear();
    switch (read.status) {
    case RegularFile::Status::Missing:
        return;
    case RegularFile::Status::NotRegular:
    case RegularFile::Status::Failed:
        // Never read and never written over: a FIFO, a folder, a device, a
        // file the user may not read.
        st.blocked = path;
        st.notice = QStringLiteral("Notavo cannot use its settings file\n%1\nbecause it is %2. Your messages will "
                                   "not be saved until it is moved or removed.")
                        .arg(QDir::toNativeSeparators(path), read.status == RegularFile::Status::NotRegular
                                                                 ? QStringLiteral("not an ordinary file")
                                                                 : QStringLiteral("not readable"));
        return;
    case RegularFile::Status::TooLarge:
        setAside(path, QStringLiteral("was larger than 4 MB, far too large to hold its messages"));
        return;
    case RegularFile::Status::Read:
        break;
    }
    switch (IniText::Document::parse(read.bytes, &st.document)) {
    case IniText::Document::Parse::Ok:
        return;
    case IniText::Document::Parse::Garbage:
        setAside(path, QStringLiteral("could not be read"));
        return;
    case IniText::Document::Parse::SerializedObject:
        setAside(path, QStringLiteral("held values that are not text"));
        return;
    }
}

void ensureLoaded()
{
    if (s().loaded)
        return;
    s().loaded = true;
    load(RegularFile::read(storeFile(), SizeLimit));
}

// Saves that the file already holds need no write.
void dropSettled()
{
    Store &st = s();
    for (auto it = st.pending.begin(); it != st.pending.end();) {
        if (st.document.value(it->first.first, it->first.second) == it->second)
            it = st.pending.erase(it);
        else
            ++it;
    }
}

void writeAtExit()
{
    sync();
}

// Many saves in a row (every resize) become one write.
void scheduleSync()
{
    Store &st = s();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || st.syncQueued)
        return;
    st.syncQueued = true;
    QMetaObject::invokeMethod(
        app,
        [] {
            s().syncQueued = false;
            sync();
        },
        Qt::QueuedConnection);
    if (!st.flushAtExit) {
        st.flushAtExit = true;
        qAddPostRoutine(writeAtExit);
    }
}

std::optional<QString> current(const QString &section, const QString &key)
{
    ensureLoaded();
    const auto it = s().pending.find(Key(section, key));
    return it != s().pending.end() ? it->second : s().document.value(section, key);
}

} // namespace

QString Get(const QString &section, const QString &key, const QString &def)
{
    return current(section, key).value_or(def);
}

bool isStored(const QString &section, const QString &key)
{
    return current(section, key).has_value();
}

void Save(const QString &section, const QString &key, const QString &text)
{
    ensureLoaded();
    if (s().document.value(section, key) == text)
        s().pending.erase(Key(section, key));
    else
        s().pending[Key(section, key)] = text;
    scheduleSync();
}

bool Delete(const QString &section, const QString &key)
{
    if (!current(section, key))
        return false;
    if (s().document.value(section, key))
        s().pending[Key(section, key)] = std::nullopt;
    else
        s().pending.erase(Key(section, key));
    scheduleSync();
    return true;
}

void refresh()
{
    Store &st = s();
    if (!st.loaded) {
        ensureLoaded();
        return;
    }
    const RegularFile::Result read = RegularFile::read(storeFile(), SizeLimit);
    if (read.status != st.diskStatus || read.bytes != st.diskBytes)
        load(read);
}

bool sync()
{
    Store &st = s();
    ensureLoaded();
    if (st.pending.empty())
        return true;
    // Never write back what the file no longer holds.
    refresh();
    dropSettled();
    if (st.pending.empty())
        return true;
    if (!st.blocked.isEmpty())
        return false;

    IniText::Document next = st.document;
    bool beyondState = false;
    for (const auto &[key, value] : st.pending) {
        if (value)
            next.set(key.first, key.second, *value);
        else
            next.remove(key.first, key.second);
        beyondState = beyondState || key.first != MessageList::Keys::State;
    }
    const QString path = storeFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // One generation back, so that a wrong OK can be undone by hand. Only
    // writes of more than the window state and the message on show renew it:
    // those follow every OK and would replace the list it keeps at once.
    if (beyondState && st.diskStatus == RegularFile::Status::Read &&
        !AtomicFile::write(path + QStringLiteral(".bak"), st.diskBytes))
        return false;
    const QByteArray bytes = next.bytes();
    if (!AtomicFile::write(path, bytes))
        return false;
    st.document = std::move(next);
    st.diskStatus = RegularFile::Status::Read;
    st.diskBytes = bytes;
    st.pending.clear();
    return true;
}

QString takeNotice()
{
    ensureLoaded();
    return std::exchange(s().notice, QString());
}

QString fileName()
{
    return storeFile();
}

void useFile(const QString &path)
{
    Store &st = s();
    if (st.loaded)
        sync();
    st.override = path;
    st.loaded = false;
    st.pending.clear();
    st.notice.clear();
    st.document = IniText::Document();
    st.diskBytes.clear();
    st.blocked.clear();
}

} // namespace SettingsStore
