#pragma once

#include <QList>
#include <QString>

#include <optional>

// The note's size, in percent of the note as it was drawn: the whole note,
// pictures, outline, text and buttons, grows and shrinks in these steps.
namespace NoteSize {

constexpr int Normal = 100;

// The sizes a user can choose, smallest first.
const QList<int> &steps();

// The percent a text names ("150", " 150 ", "150%"), when it is one of the steps.
std::optional<int> parse(const QString &text);

// The next step up or down from percent (held at the ends).
int larger(int percent);
int smaller(int percent);

// The stored size, Normal when none or an unknown one is stored.
int stored();
// Keeps the note's size, written with the store's next sync (the note's own change).
void keep(int percent);
// Stores the size for the note's next start, on disk now, through the
// store's transaction (the command line without a running note). False
// when it could not be written.
bool store(int percent, QString *why = nullptr);

} // namespace NoteSize
