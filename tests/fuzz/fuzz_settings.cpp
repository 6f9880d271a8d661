// Feeds arbitrary bytes to the settings store as its file and to the parser
// of stored numbers. Besides the sanitizers it checks what must hold for any
// file: the numbers the note reads agree with a plain reference parser, the
// note's reads (count, messages, index, window state) come back, a file the
// store refuses is kept aside byte for byte, and a message of any content
// saved into whatever the file held reads back exactly, next to the values
// that were there before.
#include "FuzzCheck.h"
#include "settings/SettingsStore.h"
#include "settings/StoredNumber.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <utime.h>

namespace {

QString g_folder;
quint64 g_run = 0;

// A decimal integer in [lowest, highest]: blanks around it, one optional sign,
// ASCII digits only. Written apart from StoredNumber to compare against it.
std::optional<qint64> reference(const QString &text, qint64 lowest, qint64 highest)
{
    const QString t = text.trimmed();
    const QByteArray latin = t.toLatin1();
    if (QString::fromLatin1(latin) != t)
        return std::nullopt;
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    bool negative = false;
    if (begin != end && (*begin == '-' || *begin == '+')) {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end)
        return std::nullopt;
    for (const char *p = begin; p != end; ++p)
        if (*p < '0' || *p > '9')
            return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [last, error] = std::from_chars(begin, end, magnitude);
    if (error != std::errc() || last != end)
        return std::nullopt; // beyond 64 bits: beyond every range here
    if (negative) {
        if (magnitude > std::uint64_t(-lowest))
            return std::nullopt;
        return -qint64(magnitude);
    }
    if (magnitude > std::uint64_t(highest))
        return std::nullopt;
    return qint64(magnitude);
}

void checkNumbers(const QString &text)
{
    const auto n32 = StoredNumber::toInt32(text);
    const auto r32 = reference(text, INT32_MIN, INT32_MAX);
    FUZZ_CHECK(n32.has_value() == r32.has_value());
    FUZZ_CHECK(!n32 || qint64(*n32) == *r32);
    FUZZ_CHECK(!n32 || StoredNumber::toInt32(QString::number(*n32)) == n32);

    const auto n16 = StoredNumber::toInt16(text);
    const auto r16 = reference(text, INT16_MIN, INT16_MAX);
    FUZZ_CHECK(n16.has_value() == r16.has_value());
    FUZZ_CHECK(!n16 || qint64(*n16) == *r16);
}

// What the note reads at start-up, with its defaults and bounds.
void readLikeTheNote()
{
    const QString index =
        SettingsStore::Get(QStringLiteral("State"), QStringLiteral("MessageIndex"), QStringLiteral("1"));
    checkNumbers(index);
    const QString window = SettingsStore::Get(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("0"));
    checkNumbers(window);
    const QString countText =
        SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("-1"));
    checkNumbers(countText);
    const qint32 count = StoredNumber::toInt32(countText).value_or(-1);
    const qint32 shown = count == -1 ? 0 : qBound<qint32>(0, count, 100);
    for (qint32 i = 1; i <= shown; ++i)
        SettingsStore::Get(QStringLiteral("Messages"), QString::number(i), QStringLiteral("Bericht"));
}

QStringList setAside(const QString &name)
{
    return QDir(g_folder).entryList({name + QStringLiteral(".corrupt-*")}, QDir::Files);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    g_folder = QDir::temp().filePath(QStringLiteral("notavo-fuzz-settings-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(g_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkNumbers(QString::fromUtf8(bytes));
    checkNumbers(QString::fromLatin1(bytes));

    // A new name each time, so nothing of one run is found by the next.
    const QString name = QStringLiteral("Notavo-%1.conf").arg(++g_run);
    const QString path = QDir(g_folder).filePath(name);
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly));
        FUZZ_CHECK(file.write(bytes) == bytes.size());
    }

    // Written long ago: the store need not wait for the writer to finish.
    const utimbuf old{1000000000, 1000000000};
    FUZZ_CHECK(::utime(QFile::encodeName(path).constData(), &old) == 0);

    // Read as the note reads it at start, the one reader that may set a file aside.
    SettingsStore::useFile(path);
    SettingsStore::allowSettingAside();
    readLikeTheNote();

    const QStringList aside = setAside(name);
    FUZZ_CHECK(aside.size() <= 1);
    if (!aside.isEmpty()) {
        // Refused: the file is kept as it was, and the store starts empty.
        QFile kept(QDir(g_folder).filePath(aside.first()));
        FUZZ_CHECK(kept.open(QIODevice::ReadOnly));
        FUZZ_CHECK(kept.readAll() == bytes);
        FUZZ_CHECK(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("none")) ==
                   QStringLiteral("none"));
    }

    // Whatever the file held, a saved list reads back exactly, and the values
    // that were readable before are still there: a rewrite changes only the
    // lines of the keys it writes.
    const QString index =
        SettingsStore::Get(QStringLiteral("State"), QStringLiteral("MessageIndex"), QStringLiteral("-"));
    const QString window = SettingsStore::Get(QStringLiteral("State"), QStringLiteral("Window"), QStringLiteral("-"));
    const QString message = QString::fromUtf8(bytes);
    SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("Count"), QStringLiteral("1"));
    SettingsStore::Save(QStringLiteral("Messages"), QStringLiteral("1"), message);
    FUZZ_CHECK(SettingsStore::sync());

    // What was saved reads back from the file alone, and nothing more was set aside.
    SettingsStore::useFile(path);
    FUZZ_CHECK(setAside(name).size() == aside.size());
    FUZZ_CHECK(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("Count"), QString()) ==
               QStringLiteral("1"));
    FUZZ_CHECK(SettingsStore::Get(QStringLiteral("Messages"), QStringLiteral("1"), QString()) == message);
    FUZZ_CHECK(index == QStringLiteral("-") ||
               SettingsStore::Get(QStringLiteral("State"), QStringLiteral("MessageIndex"), QString()) == index);
    FUZZ_CHECK(window == QStringLiteral("-") ||
               SettingsStore::Get(QStringLiteral("State"), QStringLiteral("Window"), QString()) == window);
    readLikeTheNote();

    SettingsStore::useFile(QString());
    for (const QString &file : QDir(g_folder).entryList(QDir::Files))
        QFile::remove(QDir(g_folder).filePath(file));
    return 0;
}
