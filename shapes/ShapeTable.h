#pragma once

#include "shapes/ShapePoint.h"

#include <QPoint>
#include <QString>

// A shape file read into a table of corners: the note's shapes and the shape
// editor's drawing use the same table size, the same message for a file that
// is not a shape file, and this one way of taking a read into the table.
namespace ShapeTable {

// Entries of every corner table.
constexpr int Size = 101;

// Shown for a file whose first line is not the header.
inline const QString BadFileMessage = QStringLiteral("Erroneos file!");

// How a reader uses its table; the two readers differ here and only here.
// The note fills all Size entries and keeps the count as the file states
// it: below 0 it holds no corners (every loop over them runs none), and its
// shapes never tell the user more than a bad header. The shape editor keeps
// the entry after the last corner for the rubber band, so it reads one corner
// fewer; its count indexes that entry, so a negative count becomes 0; and it
// says when a file held more corners than it read.
struct Use
{
    int maxCorners;
    bool negativeCountIsZero;
    bool tellTruncation;
};
constexpr Use NoteShape{Size, false, false};
constexpr Use EditorDrawing{Size - 1, true, true};

struct Applied
{
    bool changed = false; // the table and count were written; otherwise both stay as they were
    qint32 count = 0;     // the count to keep, when changed
    QString message;      // for the user; empty when there is nothing to say
};

// Reads the file at path into table (of Size entries): each corner read,
// moved by offset, and the X of a corner whose Y could not be read. A bad
// header changes nothing and gives BadFileMessage; any other failure stops
// quietly, keeping what was read before it.
Applied apply(const QString &path, const Use &use, ShapePoint *table, QPoint offset = {});

} // namespace ShapeTable
