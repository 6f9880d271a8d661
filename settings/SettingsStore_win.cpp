#include "settings/SettingsStore.h"

#include "fileio/FileLock.h"

#include <QSettings>

#include <map>
#include <memory>
#include <optional>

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

bool refresh(int)
{
    // The registry is read afresh at every Get: nothing is held to go stale.
    // QSettings' sync writes what is pending and reads the changes of others.
    store().sync();
    return true;
}

namespace {

std::function<void()> s_beforeReplace;

// Changes wait here until the change has accepted itself.
class RegistryEdit : public Edit
{
public:
    std::optional<QString> value(const QString &section, const QString &key) const override
    {
        const auto it = m_changes.find(path(section, key));
        if (it != m_changes.end())
            return it->second;
        const QVariant v = store().value(path(section, key));
        return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
    }
    void set(const QString &section, const QString &key, const QString &text) override
    {
        m_changes[path(section, key)] = text;
    }
    bool remove(const QString &section, const QString &key) override
    {
        if (!value(section, key))
            return false;
        m_changes[path(section, key)] = std::nullopt;
        return true;
    }
    void apply() const
    {
        for (const auto &[key, text] : m_changes) {
            if (text)
                store().setValue(key, *text);
            else
                store().remove(key);
        }
    }

private:
    std::map<QString, std::optional<QString>> m_changes;
};

} // namespace

Outcome transact(const std::function<bool(Edit &)> &change, QString *why, const std::function<void(int)> &written)
{
    // Registry values change one at a time: the lock keeps the store's
    // writers from interleaving theirs.
    FileLock::Status status = FileLock::Status::Unavailable;
    const auto lock = FileLock::take(FileLock::placeFor(fileName(), QStringLiteral(".writer")), 10000, &status);
    if (status == FileLock::Status::Busy) {
        if (why)
            *why = QStringLiteral("another program kept Notavo's settings busy");
        return Outcome::Busy;
    }
    store().sync();
    if (s_beforeReplace)
        s_beforeReplace();
    RegistryEdit edit;
    if (!change(edit))
        return Outcome::Refused;
    edit.apply();
    if (!sync()) {
        if (why)
            *why = QStringLiteral("the settings could not be written");
        return Outcome::Failed;
    }
    if (written)
        written(0600);
    return Outcome::Done;
}

QString problem()
{
    return QString();
}

void allowSettingAside() {}

void setBeforeReplaceHook(std::function<void()> hook)
{
    s_beforeReplace = std::move(hook);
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
