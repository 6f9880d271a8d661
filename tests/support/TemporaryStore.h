#pragma once

// A settings store of its own for one test: a fresh file in a temporary
// folder while it lives, the user's own store again afterwards.

#include "settings/SettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>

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

    // A value as the file on disk holds it now ("Section/key"), or fallback.
    // Read from a copy under a name of its own: QSettings keeps what it read
    // of a path, and takes a rewrite of the same size within the file
    // system's clock tick for the file it already knows.
    QString onDisk(const QString &path, const QString &fallback = QStringLiteral("<absent>")) const
    {
        static int reads = 0;
        const QString copy = m_dir.filePath(QStringLiteral("read-%1.ini").arg(++reads));
        if (!QFile::copy(m_file, copy))
            return fallback;
        QString value;
        {
            QSettings disk(copy, QSettings::IniFormat);
            value = disk.value(path, fallback).toString();
        }
        QFile::remove(copy);
        return value;
    }

private:
    QTemporaryDir m_dir;
    QString m_file;
};
