#include "settings/EarlierLists.h"

#include "fileio/AtomicFile.h"
#include "fileio/RegularFile.h"
#include "settings/IniText.h"
#include "settings/MessageList.h"
#include "settings/StoredNumber.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

namespace EarlierLists {

namespace {

const QString KeptSection = QStringLiteral("Kept");
const QString When = QStringLiteral("When");

// A kept list's name: the moment it was kept (UTC, to the millisecond), then
// a number for lists kept within the same millisecond, so that names sort in
// the order the lists were kept: 20261213-154207.123-000.conf.
const QString StampFormat = QStringLiteral("yyyyMMdd-HHmmss.zzz");
constexpr int NumbersPerStamp = 1000;

// A list of at most 100 messages is far below this; anything larger is not
// one of ours, and is not read.
constexpr qint64 FileLimit = 4 * 1024 * 1024;

const QRegularExpression &namePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{8}-\\d{6}\\.\\d{3})-(\\d{3})\\.conf$"));
    return pattern;
}

// Read as UTC from the start: read as local time first, an hour that local
// time skips would not be a time at all.
QDateTime stampTime(const QString &stamp)
{
    return QDateTime(QDate::fromString(stamp.left(8), QStringLiteral("yyyyMMdd")),
                     QTime::fromString(stamp.mid(9), QStringLiteral("HHmmss.zzz")), Qt::UTC);
}

QString nameFor(const QString &stamp, int number)
{
    return QStringLiteral("%1-%2.conf").arg(stamp).arg(number, 3, 10, QLatin1Char('0'));
}

// The names of the kept lists in the folder, oldest first.
QStringList keptNames(const QString &where)
{
    QStringList names = QDir(where).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    names.removeIf([](const QString &name) { return !namePattern().match(name).hasMatch(); });
    std::sort(names.begin(), names.end());
    return names;
}

bool failed(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

// The folder, and every missing one above it, made for the user alone, as
// the base directory rules ask of the state folder.
bool makeFolder(const QString &path, QString *why)
{
    const auto present = [](const QString &p) {
        const QFileInfo info(p);
        return info.exists() || info.isSymLink();
    };
    QStringList missing;
    QString at = QDir::cleanPath(path);
    while (!present(at)) {
        missing.prepend(at);
        const QString up = QFileInfo(at).path();
        if (up == at)
            break;
        at = up;
    }
    if (!QFileInfo(at).isDir())
        return failed(why, QStringLiteral("cannot make the folder %1: %2 is not a folder")
                               .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(at)));
    for (const QString &folder : std::as_const(missing)) {
        // Another program may have made it meanwhile.
        if (!QDir().mkdir(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
            !QFileInfo(folder).isDir())
            return failed(why, QStringLiteral("cannot make the folder %1").arg(QDir::toNativeSeparators(folder)));
    }
    return true;
}

QByteArray contents(const QStringList &items, const QDateTime &when)
{
    IniText::Document doc;
    doc.set(KeptSection, When, when.toString(Qt::ISODateWithMs));
    doc.set(MessageList::Keys::Messages, MessageList::Keys::Count, QString::number(items.size()));
    for (int k = 1; k <= items.size(); ++k)
        doc.set(MessageList::Keys::Messages, MessageList::Keys::message(k), items.at(k - 1));
    return doc.bytes();
}

// The list in the file, or nothing when the file is not a whole kept list.
std::optional<Entry> read(const QString &where, const QString &name)
{
    const QString path = where + QLatin1Char('/') + name;
    const RegularFile::Result file = RegularFile::read(path, FileLimit);
    if (file.status != RegularFile::Status::Read)
        return std::nullopt;
    IniText::Document doc;
    if (IniText::Document::parse(file.bytes, &doc) != IniText::Document::Parse::Ok)
        return std::nullopt;
    const std::optional<qint32> count =
        StoredNumber::toInt32(doc.value(MessageList::Keys::Messages, MessageList::Keys::Count).value_or(QString()));
    // Every message takes a line of its own: a larger count cannot be true.
    if (!count || *count < 0 || *count > file.bytes.size())
        return std::nullopt;
    Entry entry;
    entry.file = path;
    for (int k = 1; k <= *count; ++k) {
        const std::optional<QString> text = doc.value(MessageList::Keys::Messages, MessageList::Keys::message(k));
        if (!text)
            return std::nullopt;
        entry.items << *text;
    }
    entry.when = QDateTime::fromString(doc.value(KeptSection, When).value_or(QString()), Qt::ISODateWithMs);
    if (!entry.when.isValid()) {
        // Its name says when it was kept as well.
        entry.when = stampTime(namePattern().match(name).captured(1));
    }
    return entry;
}

} // namespace

QList<Entry> list()
{
    const QString where = folder();
    QStringList names = keptNames(where);
    std::reverse(names.begin(), names.end());
    QList<Entry> entries;
    for (const QString &name : std::as_const(names)) {
        if (std::optional<Entry> entry = read(where, name))
            entries << std::move(*entry);
    }
    return entries;
}

bool keep(const QStringList &items, QFileDevice::Permissions permissions, QString *why)
{
    const QString where = folder();
    if (!makeFolder(where, why))
        return false;
    for (const Entry &entry : list()) {
        if (entry.items == items)
            return true;
    }

    const QDateTime now = QDateTime::currentDateTimeUtc();
    QString stamp = now.toString(StampFormat);
    int number = 0;
    if (const QStringList before = keptNames(where); !before.isEmpty()) {
        // A clock set back must not sort the new list behind older ones.
        const QRegularExpressionMatch newest = namePattern().match(before.last());
        if (newest.captured(1) >= stamp) {
            stamp = newest.captured(1);
            number = newest.captured(2).toInt() + 1;
        }
    }

    // The name is taken by creating the file, empty, with its permissions:
    // another program keeping a list in the same millisecond takes the next
    // number, and the contents never show with any other permissions.
    const QFileDevice::Permissions mode = permissions ? permissions : PrivateFile;
    QString path;
    for (int attempt = 0;; ++attempt) {
        if (number >= NumbersPerStamp) {
            stamp = stampTime(stamp).addMSecs(1).toString(StampFormat);
            number = 0;
        }
        path = where + QLatin1Char('/') + nameFor(stamp, number);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, mode))
            break;
        const QFileInfo taken(path);
        if ((!taken.exists() && !taken.isSymLink()) || attempt >= 2 * NumbersPerStamp)
            return failed(
                why, QStringLiteral("cannot write in %1: %2").arg(QDir::toNativeSeparators(where), file.errorString()));
        ++number;
    }
    // Exactly these permissions, whatever the umask took away.
    QFile::setPermissions(path, mode);
    QString error;
    if (!AtomicFile::write(path, contents(items, now), &error)) {
        QFile::remove(path);
        return failed(why, error);
    }

    QStringList names = keptNames(where);
    while (names.size() > Kept)
        QFile::remove(where + QLatin1Char('/') + names.takeFirst());
    return true;
}

} // namespace EarlierLists
