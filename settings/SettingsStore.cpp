#include "settings/SettingsStore.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <memory>

namespace SettingsStore {

namespace {

QString s_override;
std::unique_ptr<QSettings> s_settings;

#ifdef Q_OS_WIN
// No file: the registry.
QString userStoreFile()
{
    return QString();
}

// The registry, under HKEY_CURRENT_USER\Software\Notavo\Notavo.
std::unique_ptr<QSettings> openUserStore()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Notavo"),
                                       QStringLiteral("Notavo"));
}
#else
// The user's own file only, $XDG_CONFIG_HOME/Notavo/Notavo.conf (where the
// native format puts it), without the system-wide fallbacks: a format error
// then always belongs to this file.
QString userStoreFile()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder + QStringLiteral("/Notavo/Notavo.conf");
}

std::unique_ptr<QSettings> openUserStore()
{
    return std::make_unique<QSettings>(userStoreFile(), QSettings::IniFormat);
}
#endif

// The file behind the store; empty when it is not a file.
QString storeFile()
{
    return s_override.isEmpty() ? userStoreFile() : s_override;
}

std::unique_ptr<QSettings> openStore()
{
    return s_override.isEmpty() ? openUserStore() : std::make_unique<QSettings>(s_override, QSettings::IniFormat);
}

// The first characters of a value (or of one item of a comma-separated list)
// at text[i], decoded as Qt's INI reader decodes them: quotes group, a
// backslash escapes one character or gives a hexadecimal (\x) or octal code.
QString leadingText(const QByteArray &text, qsizetype i, qsizetype want)
{
    QString out;
    bool quoted = false;
    while (i < text.size() && out.size() < want) {
        const char c = text.at(i);
        if (c == '"') {
            quoted = !quoted;
            ++i;
        } else if (!quoted && (c == ',' || c == ';')) {
            break;
        } else if (c == '\\' && i + 1 < text.size()) {
            const char e = text.at(++i);
            ++i;
            const auto digits = [&](int base) {
                uint value = 0;
                while (i < text.size()) {
                    const char h = text.at(i);
                    const int d = h >= '0' && h <= '9'   ? h - '0'
                                  : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                  : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                         : -1;
                    if (d < 0 || d >= base)
                        break;
                    value = value * uint(base) + uint(d);
                    ++i;
                }
                return QChar(char16_t(value));
            };
            if (e == 'x')
                out += digits(16);
            else if (e >= '0' && e <= '7') {
                --i;
                out += digits(8);
            } else
                out += QLatin1Char(e);
        } else {
            if (out.isEmpty() && !quoted && (c == ' ' || c == '\t')) {
                ++i;
                continue;
            }
            out += QLatin1Char(c);
            ++i;
        }
    }
    return out;
}

// Qt turns a value that reads "@Variant(...)" into an object through its
// binary stream, where a few bytes can claim a list of billions of entries
// and end the program at every start. This program stores only text, which
// Qt writes with a leading "@" doubled, so such a value was never written by
// it.
bool holdsSerializedObject(const QByteArray &bytes)
{
    const QString mark = QStringLiteral("@Variant(");
    // A backslash at the end of a line continues the value on the next one.
    QByteArray text = bytes;
    text.replace("\\\r\n", "").replace("\\\n", "");
    for (const QByteArray &line : text.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        if (equals < 0 || line.trimmed().startsWith('['))
            continue;
        // Each item of the value: the first, and each after an unquoted comma.
        bool quoted = false;
        if (leadingText(line, equals + 1, mark.size()) == mark)
            return true;
        for (qsizetype i = equals + 1; i < line.size(); ++i) {
            const char c = line.at(i);
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = !quoted;
            else if (c == ',' && !quoted && leadingText(line, i + 1, mark.size()) == mark)
                return true;
        }
    }
    return false;
}

// QSettings reads some files it did not write (NUL bytes, text that is not
// UTF-8) without reporting an error, and would write them back mangled; and
// some it must not read at all (see holdsSerializedObject).
bool refusedBeforeReading(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (bytes.contains('\0'))
        return true;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    Q_UNUSED(text);
    return utf8.hasError() || holdsSerializedObject(bytes);
}

// Moves a file the store cannot read out of the way, so that the next write
// starts a new file instead of overwriting the old one with what little
// could be parsed from it. The old file stays for the user to recover.
void setAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = path + QStringLiteral(".corrupt-") + stamp;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".corrupt-") + stamp + QLatin1Char('-') + QString::number(n);
    QFile::rename(path, aside);
}

// One long-lived QSettings: writes collect in memory and reach the disk in one
// atomic rewrite at sync(), or when the event loop next runs.
QSettings &store()
{
    if (!s_settings) {
        // Checked before Qt reads a byte of it.
        const QString path = storeFile();
        if (!path.isEmpty() && QFileInfo(path).isFile() && refusedBeforeReading(path))
            setAside(path);
        s_settings = openStore();
        // Qt parses the keys of a section only when one of them is first
        // asked for, and only then reports a format error in it; by then the
        // store could neither set the file aside nor ever write it again.
        // Parse the whole file now.
        s_settings->allKeys();
        if (!path.isEmpty() && QFileInfo(path).isFile() && s_settings->status() == QSettings::FormatError) {
            s_settings.reset();
            setAside(path);
            s_settings = openStore();
        }
    }
    return *s_settings;
}

QString path(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

} // namespace

QString Get(const QString &section, const QString &key, const QString &def)
{
    const QVariant value = store().value(path(section, key));
    return value.isValid() ? value.toString() : def;
}

void Save(const QString &section, const QString &key, const QString &text)
{
    store().setValue(path(section, key), text);
}

bool Delete(const QString &section, const QString &key)
{
    QSettings &s = store();
    const QString p = path(section, key);
    if (!s.contains(p))
        return false;
    s.remove(p);
    return true;
}

bool sync()
{
    store();
    // A QSettings keeps its first error for good. A new one on the same file
    // shares the pending changes (Qt keeps them per file) and starts clean, so
    // a write that works again is reported as working. A format error stays:
    // that file could not be set aside and must not be rewritten from it.
    if (s_settings->status() == QSettings::AccessError)
        s_settings = openStore();
    s_settings->sync();
    return s_settings->status() == QSettings::NoError;
}

QString fileName()
{
    return store().fileName();
}

void useFile(const QString &path)
{
    if (s_settings)
        s_settings->sync();
    s_settings.reset();
    s_override = path;
}

} // namespace SettingsStore
