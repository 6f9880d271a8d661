#pragma once

#include <QDateTime>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

// Lists of messages the user had before, to go back to: every list the store
// replaces is kept here, the newest few of them, each in a small file of its
// own in the settings file's INI form (so a copy of one is a settings file).
namespace EarlierLists {

// How many lists are kept; the oldest go first.
constexpr int Kept = 20;

// The permissions of a kept list when those of the settings file are unknown.
constexpr QFileDevice::Permissions PrivateFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Where the lists are kept: $XDG_STATE_HOME/Notavo/lists when XDG_STATE_HOME
// is an absolute path, else ~/.local/state/Notavo/lists; on Windows
// %LOCALAPPDATA%\Notavo\lists. Read at every call, so a test may move it.
QString folder();

struct Entry
{
    QString file; // the whole path
    QDateTime when;
    QStringList items;
};

// Keeps items as an earlier list, unless one of the lists kept holds the very
// same messages. The file gets permissions (those of the settings file; no
// permissions means unknown, and PrivateFile is used); a missing folder is
// created for the user alone. The oldest lists beyond Kept are removed. False
// when the list could not be kept, with a one-line reason in why.
bool keep(const QStringList &items, QFileDevice::Permissions permissions, QString *why = nullptr);

// The kept lists, newest first. Files of the folder that are not kept lists,
// or no longer readable ones, are passed over.
QList<Entry> list();

} // namespace EarlierLists
