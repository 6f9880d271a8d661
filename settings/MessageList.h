#pragma once

#include "settings/SettingsStore.h"

#include <QString>
#include <QStringList>

#include <functional>

// The note's list of messages and its state as the settings store keeps them.
// Every section and key of the store is named here and nowhere else; the
// note, the message editor, the typed command and the command line all read
// and write through these functions.
namespace MessageList {

// The note shows at most this many.
constexpr int MaxMessages = 100;

// The longest message, in characters: the note's message area shows a few
// hundred, and the editor's list a long line; a whole list of such messages
// stays far below the store's size limit, however its text is escaped.
constexpr int MaxLength = 2000;

// The store's sections and keys. Every value is text.
namespace Keys {
inline const QString State = QStringLiteral("State");
inline const QString Window = QStringLiteral("Window");             // 0 normal, 1 minimised, 2 maximised
inline const QString MessageIndex = QStringLiteral("MessageIndex"); // the message on show, from 1
inline const QString Size = QStringLiteral("Size");                 // the note's size in percent (NoteSize)
inline const QString Messages = QStringLiteral("Messages");
inline const QString Count = QStringLiteral("Count"); // "-1", absent or not a number: no list
// The key of message number, counting from 1.
inline QString message(int number)
{
    return QString::number(number);
}
} // namespace Keys

struct Stored
{
    // False when no list was ever stored (or it was forgotten).
    bool exists = false;
    // The count as stored, which may lie beyond MaxMessages or below 0.
    qint32 count = 0;
    // The first messages, at most MaxMessages; a missing text reads "Bericht".
    QStringList items;

    bool operator==(const Stored &o) const { return exists == o.exists && count == o.count && items == o.items; }
    bool operator!=(const Stored &o) const { return !(*this == o); }
};

// The list as the store holds it now (see rereadStore).
Stored load();

// Forgets the list, on disk now: without a count the note falls back to its
// welcome message. False when no count was stored or it could not be
// written.
bool forget();

// The number of the message on show, 1 when none was stored, and keeping it
// (written with the store's next sync).
qint32 shownNumber();
void keepShownNumber(qint32 number);

// The window state (see Keys::Window), 0 when none was stored, and keeping it.
qint16 windowState();
void keepWindowState(qint16 state);

enum class Problem {
    None,
    Empty,
    LineBreak,
    TooLong,
    Full,
    Changed,  // the stored list is not the one expected: another program changed it
    Busy,     // other writers kept the store busy
    Unusable, // the settings file cannot be read
    TooLarge, // the settings file would grow beyond what it may hold
    NotSaved  // the disk refused the write
};

// One plain sentence (or two) for the problem.
QString describe(Problem problem);

// Why text cannot be a message (Empty, LineBreak, TooLong), or None.
Problem check(const QString &text);

// Reads the store again when another program changed it (see
// SettingsStore::refresh). False while that program is still writing.
bool rereadStore();

// The stored messages in order; empty when no list is stored.
QStringList read();

struct Added
{
    Problem problem = Problem::None;
    int number = 0; // of the new message, counting from 1
};

// Appends text as the last message of the list as it is on disk now; with
// show, it becomes the message on show in the same write.
Added append(const QString &text, bool show = false);

// Stores items as the whole list (each item checked, at most MaxMessages):
// the count first, then messages 1 to n; keys above n stay as they are. With
// expected, only while the stored list is still that one (else Changed).
// alongside, when given, changes more of the store in the same transaction.
Problem replace(const QStringList &items, const Stored *expected = nullptr,
                const std::function<void(SettingsStore::Edit &)> &alongside = {});

// The list as a transaction sees it.
Stored loadFrom(const SettingsStore::Edit &edit);

// One change of the list, and of whatever goes with it, in one transaction:
// change sees the list as it is on disk now and returns None to write, or
// why not. The list it replaces is kept among the earlier lists.
Problem changeList(const std::function<Problem(SettingsStore::Edit &, const Stored &)> &change);

// Makes message number the one on show at the note's next start, on disk now.
bool storeShownNumber(int number);

} // namespace MessageList
