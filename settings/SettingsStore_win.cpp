#include "settings/SettingsStore.h"

#include <QSettings>

#include <memory>

// The registry, under HKEY_CURRENT_USER\Software\Notavo\Notavo\<section>\<key>,
// each value a string. The registry writes through at once; a file set with
// useFile() is an INI file as on other systems.
namespace SettingsStore {

namespace {

QString s_override;
std::unique_ptr<QSettings> s_settings;

QSettings &store()
{
    if (!s_settings) {
        if (s_override.isEmpty())
            s_settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                     QStringLiteral("Notavo"), QStringLiteral("Notavo"));
        else
            s_settings = std::make_unique<QSettings>(s_override, QSettings::IniFormat);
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

bool isStored(const QString &section, const QString &key)
{
    return store().contains(path(section, key));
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
    QSettings &s = store();
    s.sync();
    return s.status() == QSettings::NoError;
}

void refresh()
{
    // The registry is read afresh at every Get: nothing is held to go stale.
    // QSettings' sync writes what is pending and reads the changes of others.
    store().sync();
}

QString takeNotice()
{
    // Registry values are never set aside.
    return QString();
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
