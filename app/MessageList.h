#pragma once

#include <QString>
#include <QStringList>

// The stored list of messages as a whole, for callers outside the note and
// its editor: the command line and the session bus. Writing goes through the
// editor's own saving.
namespace MessageList {

// The note shows at most this many.
constexpr int MaxMessages = 100;

enum class Problem { None, Empty, LineBreak, Full, NotSaved };

// One plain sentence for the problem.
QString describe(Problem problem);

// Why text cannot be a message (Empty, LineBreak), or None.
Problem check(const QString &text);

// Forgets what the store has read, so the next read sees the file as it is
// now (another program may have written it).
void rereadStore();

// The stored messages in order; empty when no list is stored.
QStringList read();

struct Added
{
    Problem problem = Problem::None;
    int number = 0; // of the new message, counting from 1
};

// Appends text as the last message.
Added append(const QString &text);

// Replaces the whole list (each item checked, at most MaxMessages).
Problem replace(const QStringList &items);

// Makes message number the one on show at the note's next start.
bool storeShownNumber(int number);

} // namespace MessageList
