#include "settings/SettingsStore.h"

#include "fileio/AtomicFile.h"
#include "fileio/FileLock.h"
#include "fileio/RegularFile.h"
#include "settings/ConfigFolder.h"
#include "settings/IniText.h"
#include "settings/MessageList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <map>
#include <optional>
#include <utility>

// The store as a file in the INI form: $XDG_CONFIG_HOME/Notavo/Notavo.conf.
// It is read whole into a document; saves wait in memory. Every write is a
// transaction: the note, its editor, the command line and the bus service
// each take the store's lock, read the file as it is, apply their change and
// rename the result into place once the file is seen unchanged.
namespace SettingsStore {

namespace {

// How long a writer waits for the others: the lock, or a file another
// program is still writing.
constexpr int WaitMs = 10000;
// A file another program wrote is taken once it was left alone this long, or
// this long when its last line is not complete yet.
constexpr qint64 SettleMs = 500;
constexpr qint64 IncompleteSettleMs = 2000;
// How often a change is applied again to a file that others keep changing.
constexpr int Attempts = 20;
// The note's own saves (the message on show, the window state) try again
// this much later when the store was busy.
constexpr int RetryMs = 1000;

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
    bool mayMoveAside = false;
    bool syncQueued = false;
    bool flushAtExit = false;
    std::function<void()> beforeReplace;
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

QString lockFile()
{
    return FileLock::placeFor(storeFile(), QStringLiteral(".writer"));
}

// The file's identity as the last writer that holds the lock left it in the
// lock file: such a file is whole the moment it is in place.
QByteArray identityText(const RegularFile::Identity &id)
{
    return QByteArray::number(id.device) + ' ' + QByteArray::number(id.inode) + ' ' + QByteArray::number(id.size) +
           ' ' + QByteArray::number(id.modifiedNs);
}

// Moves a file the store cannot use out of the way, so that the next write
// starts a new file instead of losing the old one. The old file stays for
// the user to recover, and the user is told where.
bool setAside(const QString &path, const QString &why)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; RegularFile::kindOf(aside) != RegularFile::Kind::None; ++n)
        aside = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, aside))
        return false;
    s().diskStatus = RegularFile::Status::Missing;
    s().diskBytes.clear();
    s().notice = QStringLiteral("Notavo's settings file %1, so Notavo started a new one. Your old file was "
                                "kept, unchanged, as\n%2")
                     .arg(why, QDir::toNativeSeparators(aside));
    return true;
}

// A file that is not a settings file: set aside when the note may, else left
// as it is and nothing written over it.
void refuse(const QString &path, const QString &why)
{
    Store &st = s();
    if (st.mayMoveAside && setAside(path, why))
        return;
    st.blocked = QStringLiteral("Notavo's settings file %1 %2.").arg(QDir::toNativeSeparators(path), why);
    if (st.mayMoveAside)
        st.notice = QStringLiteral("Notavo's settings file %1, and it could not be moved aside:\n%2\n"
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
    const bool mayMoveAside = std::exchange(st.mayMoveAside, false);
    const auto cannotUse = [&](const QString &why) {
        st.mayMoveAside = mayMoveAside;
        refuse(path, why);
        st.mayMoveAside = false;
    };
    switch (read.status) {
    case RegularFile::Status::Missing:
        return;
    case RegularFile::Status::NotRegular:
    case RegularFile::Status::Failed: {
        // Never read and never written over: a FIFO, a folder, a device, a
        // file the user may not read.
        const QString what = read.status == RegularFile::Status::NotRegular ? QStringLiteral("not an ordinary file")
                                                                            : QStringLiteral("not readable");
        st.blocked = QStringLiteral("Notavo's settings file %1 is %2.").arg(QDir::toNativeSeparators(path), what);
        if (mayMoveAside)
            st.notice = QStringLiteral("Notavo cannot use its settings file\n%1\nbecause it is %2. Your messages "
                                       "will not be saved until it is moved or removed.")
                            .arg(QDir::toNativeSeparators(path), what);
        return;
    }
    case RegularFile::Status::TooLarge:
        cannotUse(QStringLiteral("was larger than 4 MB, far too large to hold its messages"));
        return;
    case RegularFile::Status::Read:
        break;
    }
    switch (IniText::Document::parse(read.bytes, &st.document)) {
    case IniText::Document::Parse::Ok:
        return;
    case IniText::Document::Parse::Garbage:
        cannotUse(QStringLiteral("could not be read"));
        return;
    case IniText::Document::Parse::SerializedObject:
        cannotUse(QStringLiteral("held values that are not text"));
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

// Whether the file read is whole: left by a writer that holds the lock, or
// left alone long enough by one that does not, and open for writing by none.
bool settled(const RegularFile::Result &read, const QByteArray &lockNote)
{
    if (read.status != RegularFile::Status::Read || (!lockNote.isEmpty() && lockNote == identityText(read.identity)))
        return true;
    if (RegularFile::isOpenForWriting(storeFile()))
        return false;
    const qint64 ageNs = QDateTime::currentMSecsSinceEpoch() * 1000000 - read.identity.modifiedNs;
    const bool complete = read.bytes.isEmpty() || read.bytes.endsWith('\n');
    // A time ahead of the clock is an old file from a machine whose clock ran fast.
    return ageNs < 0 || ageNs >= (complete ? SettleMs : IncompleteSettleMs) * 1000000;
}

QByteArray peekLockNote()
{
    // A folder deleted under the note stays deleted: no lock place is judged.
    if (!QFileInfo(QFileInfo(storeFile()).absolutePath()).isDir())
        return QByteArray();
    const QString lock = lockFile();
    return lock.isEmpty() ? QByteArray() : RegularFile::read(lock, 256).bytes;
}

// The file as it is once it has settled; nothing before the deadline.
std::optional<RegularFile::Result> readSettled(const FileLock *lock, const QDeadlineTimer &deadline)
{
    for (;;) {
        RegularFile::Result read = RegularFile::read(storeFile(), SizeLimit);
        if (settled(read, lock ? lock->note() : QByteArray()))
            return read;
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(50);
    }
}

// Whether the file is still the one read, byte for byte.
bool unchangedSince(const RegularFile::Result &read)
{
    const RegularFile::Result now = RegularFile::read(storeFile(), SizeLimit);
    if (now.status != read.status)
        return false;
    return now.status != RegularFile::Status::Read || (now.identity == read.identity && now.bytes == read.bytes);
}

class DocumentEdit : public Edit
{
public:
    explicit DocumentEdit(IniText::Document &document) : m_document(document) {}

    std::optional<QString> value(const QString &section, const QString &key) const override
    {
        return m_document.value(section, key);
    }
    void set(const QString &section, const QString &key, const QString &text) override
    {
        if (m_document.value(section, key) == text)
            return;
        m_document.set(section, key, text);
        m_beyondState = m_beyondState || section != MessageList::Keys::State;
    }
    bool remove(const QString &section, const QString &key) override
    {
        if (!m_document.remove(section, key))
            return false;
        m_beyondState = m_beyondState || section != MessageList::Keys::State;
        return true;
    }
    // Whether more than the window state and the message on show changed.
    bool beyondState() const { return m_beyondState; }

private:
    IniText::Document &m_document;
    bool m_beyondState = false;
};

Outcome run(const std::function<bool(Edit &)> &change, QString *why, const std::function<void(int)> &written,
            int waitMs)
{
    Store &st = s();
    const auto say = [why](const QString &text) {
        if (why)
            *why = text;
    };
    ensureLoaded();
    const QString path = storeFile();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        say(QStringLiteral("%1 cannot be made").arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        return Outcome::Failed;
    }
    // A FIFO, a folder or a file the user may not read: refused before any
    // lock file is made beside it.
    if (const RegularFile::Result first = RegularFile::read(path, SizeLimit);
        first.status == RegularFile::Status::NotRegular || first.status == RegularFile::Status::Failed) {
        if (first.status != st.diskStatus)
            load(first);
        say(st.blocked);
        return Outcome::Unusable;
    }
    const QDeadlineTimer deadline(waitMs);
    FileLock::Status lockStatus = FileLock::Status::Unavailable;
    const std::unique_ptr<FileLock> lock = FileLock::take(lockFile(), waitMs, &lockStatus);
    // Without any place for a lock the check before the rename still keeps
    // every other writer's change.
    if (lockStatus == FileLock::Status::Busy) {
        say(QStringLiteral("another program kept Notavo's settings file busy"));
        return Outcome::Busy;
    }

    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const std::optional<RegularFile::Result> read = readSettled(lock.get(), deadline);
        if (!read) {
            say(QStringLiteral("another program is still writing %1").arg(QDir::toNativeSeparators(path)));
            return Outcome::Busy;
        }
        if (read->status != st.diskStatus || read->bytes != st.diskBytes)
            load(*read);
        if (!st.blocked.isEmpty()) {
            say(st.blocked);
            return Outcome::Unusable;
        }

        IniText::Document next = st.document;
        DocumentEdit edit(next);
        for (const auto &[key, value] : st.pending) {
            if (value)
                edit.set(key.first, key.second, *value);
            else
                edit.remove(key.first, key.second);
        }
        if (!change(edit))
            return Outcome::Refused;
        const QByteArray bytes = next.bytes();
        if (bytes == st.diskBytes) {
            st.pending.clear();
            return Outcome::Done;
        }
        if (bytes.size() > SizeLimit) {
            say(QStringLiteral("the settings file would grow beyond 4 MB"));
            return Outcome::TooLarge;
        }

        const bool existed = read->status == RegularFile::Status::Read;
        // The list may be private: a new file is the user's alone, and every
        // file written beside it keeps its mode.
        const int mode = existed ? read->identity.mode : 0600;
        QString error;
        // One generation back, so that a wrong OK can be undone by hand. Only
        // writes of more than the window state and the message on show renew
        // it: those follow every OK and would replace the list it keeps.
        if (edit.beyondState() && existed) {
            AtomicFile::Options backup;
            backup.mode = mode;
            if (AtomicFile::write(path + QStringLiteral(".bak"), st.diskBytes, backup, &error) !=
                AtomicFile::Result::Written) {
                say(error);
                return Outcome::Failed;
            }
        }
        AtomicFile::Options options;
        options.mode = existed ? -1 : mode;
        options.stillCurrent = [&read] {
            if (s().beforeReplace)
                s().beforeReplace();
            return unchangedSince(*read);
        };
        switch (AtomicFile::write(path, bytes, options, &error)) {
        case AtomicFile::Result::Abandoned:
            continue; // another program wrote it: apply the change to what it holds now
        case AtomicFile::Result::Failed:
            say(error);
            return Outcome::Failed;
        case AtomicFile::Result::Written:
            break;
        }
        const RegularFile::Result mine = RegularFile::read(path, SizeLimit);
        if (lock && mine.status == RegularFile::Status::Read)
            lock->setNote(identityText(mine.identity));
        st.document = std::move(next);
        st.diskStatus = RegularFile::Status::Read;
        st.diskBytes = bytes;
        st.pending.clear();
        if (written)
            written(mode);
        return Outcome::Done;
    }
    say(QStringLiteral("other programs kept changing %1").arg(QDir::toNativeSeparators(path)));
    return Outcome::Busy;
}

void scheduleSync(int delayMs = 0);

void writeAtExit()
{
    sync();
}

// The note's saves in the background: many in a row (every resize) become
// one write, and a busy store is tried again a little later.
void backgroundSync()
{
    s().syncQueued = false;
    if (s().pending.empty())
        return;
    if (run([](Edit &) { return true; }, nullptr, {}, 0) == Outcome::Busy)
        scheduleSync(RetryMs);
}

void scheduleSync(int delayMs)
{
    Store &st = s();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || st.syncQueued)
        return;
    st.syncQueued = true;
    QTimer::singleShot(delayMs, app, backgroundSync);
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

bool refresh(int waitMs)
{
    Store &st = s();
    if (!st.loaded) {
        ensureLoaded();
        return true;
    }
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        const RegularFile::Result read = RegularFile::read(storeFile(), SizeLimit);
        if (read.status == st.diskStatus && read.bytes == st.diskBytes)
            return true;
        if (settled(read, peekLockNote())) {
            load(read);
            return true;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
}

bool sync()
{
    ensureLoaded();
    if (s().pending.empty())
        return true;
    return run([](Edit &) { return true; }, nullptr, {}, WaitMs) == Outcome::Done;
}

Outcome transact(const std::function<bool(Edit &)> &change, QString *why, const std::function<void(int)> &written)
{
    return run(change, why, written, WaitMs);
}

QString problem()
{
    ensureLoaded();
    return s().blocked;
}

void allowSettingAside()
{
    s().mayMoveAside = true;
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
    st.diskStatus = RegularFile::Status::Missing;
    st.diskBytes.clear();
    st.blocked.clear();
}

void setBeforeReplaceHook(std::function<void()> hook)
{
    s().beforeReplace = std::move(hook);
}

} // namespace SettingsStore
