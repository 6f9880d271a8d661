#include "shapes/ShapeFile.h"

#include "fileio/AtomicFile.h"
#include "fileio/RegularFile.h"

#include <QFile>

namespace ShapeFile {

namespace {

// Hands out the lines of a shape file one at a time, splitting at CR only.
class LineReader
{
public:
    explicit LineReader(const QByteArray &bytes) : m_bytes(bytes) {}

    bool next(QByteArray *line)
    {
        if (m_pos >= m_bytes.size())
            return false;
        const qsizetype cr = m_bytes.indexOf('\r', m_pos);
        if (cr < 0) {
            *line = m_bytes.mid(m_pos);
            m_pos = m_bytes.size();
            return true;
        }
        *line = m_bytes.mid(m_pos, cr - m_pos);
        m_pos = cr + 1;
        if (m_pos < m_bytes.size() && m_bytes.at(m_pos) == '\n')
            ++m_pos;
        return true;
    }

private:
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

} // namespace

bool toInt16(const QByteArray &line, qint16 *value)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && line.at(begin) == ' ')
        ++begin;
    while (end > begin && line.at(end - 1) == ' ')
        --end;
    if (begin == end)
        return false;

    bool negative = false;
    if (line.at(begin) == '-' || line.at(begin) == '+') {
        negative = line.at(begin) == '-';
        ++begin;
    }
    if (begin == end)
        return false;

    qint32 magnitude = 0;
    for (qsizetype i = begin; i < end; ++i) {
        const char c = line.at(i);
        if (c < '0' || c > '9')
            return false;
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > 32768)
            return false;
    }
    const qint32 result = negative ? -magnitude : magnitude;
    if (result > 32767)
        return false;
    *value = static_cast<qint16>(result);
    return true;
}

ReadResult parse(const QByteArray &bytes, int maxCorners)
{
    ReadResult result;
    LineReader lines(bytes);
    QByteArray line;

    if (!lines.next(&line))
        return result;
    if (line != Header) {
        result.status = ReadResult::BadHeader;
        return result;
    }

    if (!lines.next(&line) || !toInt16(line, &result.count))
        return result;
    result.countRead = true;

    const int wanted = qMax<int>(0, result.count);
    const int toRead = qMin(wanted, qMax(0, maxCorners));
    result.truncated = wanted > toRead;
    result.corners.reserve(toRead);
    for (int i = 0; i < toRead; ++i) {
        qint16 x = 0;
        qint16 y = 0;
        if (!lines.next(&line) || !toInt16(line, &x))
            return result;
        if (!lines.next(&line) || !toInt16(line, &y)) {
            result.danglingX = true;
            result.lastX = x;
            return result;
        }
        result.corners.append(ShapePoint{x, y});
    }
    result.status = ReadResult::Ok;
    return result;
}

ReadResult read(const QString &path, int maxCorners)
{
    // A FIFO, a device or a folder in a shape file's place reads as a missing file.
    const std::unique_ptr<QFile> file = RegularFile::open(path);
    if (!file)
        return ReadResult{};
    // Shape files are a few hundred bytes; a huge file is not a shape file,
    // but the reader only ever needs its first lines.
    constexpr qint64 limit = 1 << 20;
    // read(n) reserves all n bytes up front: a megabyte for each shape file
    // read at start-up. Files that report no size (/proc) get the limit.
    const qint64 size = file->size();
    QByteArray bytes = file->read(size > 0 ? qMin(size, limit) : limit);
    // A line cut at the limit would read as another number: stop at the last
    // whole line instead, which reads as an early end there.
    if (!file->atEnd())
        bytes.truncate(bytes.lastIndexOf('\r') + 1);
    return parse(bytes, maxCorners);
}

QByteArray format(const QVector<ShapePoint> &corners)
{
    QByteArray out;
    const auto number = [&out](qint64 n) {
        if (n >= 0)
            out += ' ';
        out += QByteArray::number(n);
        out += "\r\n";
    };
    out += Header;
    out += "\r\n";
    number(corners.size());
    for (const ShapePoint &p : corners) {
        number(p.X);
        number(p.Y);
    }
    return out;
}

bool write(const QString &path, const QVector<ShapePoint> &corners)
{
    return AtomicFile::write(path, format(corners));
}

} // namespace ShapeFile
