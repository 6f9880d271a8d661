/*
 * Turns one ShapeFile::read into changes to a caller's table. A bad header gives only
 * BadFileMessage, and a read without a count changes nothing. Otherwise the count is bounded and
 * every complete corner is shifted by the offset.
 */
#include "shapes/ShapeTable.h"

#include "shapes/ShapeFile.h"

namespace ShapeTable {

Applied apply(const QString &path, const Use &use, ShapePoint *table, QPoint offset)
{
    const ShapeFile::ReadResult r = ShapeFile::read(path, use.maxCorners);
    Applied applied;
    if (r.status == ShapeFile::ReadResult::BadHeader) {
        applied.message = BadFileMessage;
        return applied;
    }
    if (!r.countRead)
        return applied;
    // A count beyond the table reads what fits and keeps the count inside it.
    applied.changed = true;
    // With EditorDrawing (at most 100 corners), a count of -5 becomes 0 and 150 becomes 100;
    // NoteShape keeps -5.
    applied.count =
        use.negativeCountIsZero ? qBound<qint32>(0, r.count, use.maxCorners) : qMin<qint32>(r.count, use.maxCorners);
    for (int i = 0; i < r.corners.size(); ++i) {
        table[i].X = r.corners[i].X + offset.x();
        table[i].Y = r.corners[i].Y + offset.y();
    }
    // The entry after the last complete corner takes only the X; its Y keeps its old value.
    if (r.danglingX)
        table[r.corners.size()].X = r.lastX;
    if (use.tellTruncation && r.status == ShapeFile::ReadResult::Ok && r.truncated)
        applied.message =
            QStringLiteral("This shape has %1 corners. Only the first %2 were read.").arg(r.count).arg(use.maxCorners);
    return applied;
}

} // namespace ShapeTable
