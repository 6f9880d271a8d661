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
std::unique_ptr<QSettings> openUserStore()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<QSettings>(folder + QStringLiteral("/Notavo/Notavo.conf"), QSettings::IniFormat);
}
#endif

std::unique_ptr<QSettings> openStore()
{
    return s_override.isEmpty() ? openUserStore() : std::make_unique<QSettings>(s_override, QSettings::IniFormat);
}

// QSettings reads some files it did not write (NUL bytes, text that is not
// UTF-8) without reporting an error, and would write them back mangled.
bool holdsBinary(const QString &path)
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
    return utf8.hasError();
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
        s_settings = openStore();
        const QString path = s_settings->fileName();
        if (QFileInfo(path).isFile() && (s_settings->status() == QSettings::FormatError || holdsBinary(path))) {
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
