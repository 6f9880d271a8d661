#pragma once

#include "shapes/ShapePoint.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The "2DPOLY" shape file: line 1 "2DPOLY", line 2 the corner count n, then
// X and Y of each corner on lines of their own, in client pixels.
// Lines end at CR (an LF right after it is dropped; an LF alone belongs to the
// line). Numbers are trimmed of spaces and read as 16-bit signed integers.
namespace ShapeFile {

inline constexpr char Header[] = "2DPOLY";

// What a read got before it stopped. Readers of the format apply this to their
// own corner tables, so a failed read leaves the same partial state everywhere.
struct ReadResult
{
    enum Status {
        Ok,        // every corner the count asked for was read (up to maxCorners)
        BadHeader, // line 1 was not exactly "2DPOLY": nothing else was read
        Failed,    // missing file, early end, or a line that is not a 16-bit number
    };
    Status status = Failed;
    bool countRead = false;      // line 2 converted
    qint16 count = 0;            // the count of line 2, as written in the file
    QVector<ShapePoint> corners; // corners read completely, in file order
    bool danglingX = false;      // the X of the next corner was read, its Y failed
    qint16 lastX = 0;            // that X
    bool truncated = false;      // the count asked for more corners than maxCorners
};

// Reads at most maxCorners corners; a count above that reads the first
// maxCorners and sets truncated.
ReadResult read(const QString &path, int maxCorners);
ReadResult parse(const QByteArray &bytes, int maxCorners);

// One number line converted: spaces trimmed, optional sign, decimal digits,
// inside -32768..32767. Anything else is not a number.
bool toInt16(const QByteArray &line, qint16 *value);

// The file's bytes for these corners: CR LF lines, a space before a number
// that is not negative, a minus sign before a negative one.
QByteArray format(const QVector<ShapePoint> &corners);

// Writes through a temporary file renamed into place, so a failed write never
// leaves a half-written shape where a good one was. False when it failed.
bool write(const QString &path, const QVector<ShapePoint> &corners);

} // namespace ShapeFile
