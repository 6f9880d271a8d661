#pragma once

// A settings store of its own for one test: a fresh file in a temporary
// folder while it lives, the user's own store again afterwards.

#include "settings/SettingsStore.h"

#include <QString>
#include <QTemporaryDir>

class TemporaryStore
{
public:
    explicit TemporaryStore(const QString &name = QStringLiteral("Notavo.conf")) : m_file(m_dir.filePath(name))
    {
        SettingsStore::useFile(m_file);
    }
    ~TemporaryStore() { SettingsStore::useFile(QString()); }
    TemporaryStore(const TemporaryStore &) = delete;
    TemporaryStore &operator=(const TemporaryStore &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // The store's file, which exists once something was synced to it.
    QString fileName() const { return m_file; }
    // The folder it lives in, with room for other files of the test.
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_file;
};
