/*
 * Builds the shadows and the cut edge of the note's pictures from pixels. castShadow paints the
 * shape into an alpha mask at device scale, moved by the offset, and softens it with three pairs
 * of box-blur passes along rows and then columns. It then tints the mask with the colour and draws
 * it over the target. cutToOutline turns everything outside the outline region white and darkens a
 * one-pixel rim just inside it.
 */
#include "Raster.h"

#include "NoteGeometry.h"

#include <QPainter>

#include <vector>

namespace Raster {

namespace {

// One pass of a box blur along rows (or columns), edges clamped.
void boxPass(std::vector<int> &v, int w, int h, int radius, bool alongRows)
{
    std::vector<int> out(v.size());
    const int lines = alongRows ? h : w;
    const int length = alongRows ? w : h;
    // The sum runs over a sliding window: it starts over -radius..radius with clamped reads, then
    // each step adds the sample entering and drops the one leaving.
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        const auto at = [&](int i) {
            i = qBound(0, i, length - 1);
            return alongRows ? v[size_t(line) * w + i] : v[size_t(i) * w + line];
        };
        int sum = 0;
        for (int i = -radius; i <= radius; ++i)
            sum += at(i);
        for (int i = 0; i < length; ++i) {
            // Rounds to the nearest value: with radius 1 the window is 3, and a sum of 7 gives (7
            // + 1) / 3 = 2.
            const int value = (sum + window / 2) / window;
            if (alongRows)
                out[size_t(line) * w + i] = value;
            else
                out[size_t(i) * w + line] = value;
            sum += at(i + radius + 1) - at(i - radius);
        }
    }
    // The blurred copy takes the place of the input, so passes chain without copying back.
    v.swap(out);
}

} // namespace

void castShadow(QImage &target, int scale, const QPainterPath &shape, const QPointF &offset, qreal blurRadius,
                const QColor &colour)
{
    const int w = target.width();
    const int h = target.height();
    QImage coverage(w, h, QImage::Format_Alpha8);
    coverage.fill(0);
    {
        QPainter p(&coverage);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.translate(offset);
        p.fillPath(shape, Qt::black);
    }
    std::vector<int> a(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const uchar *line = coverage.constScanLine(y);
        for (int x = 0; x < w; ++x)
            a[size_t(y) * w + x] = line[x];
    }
    // Three box passes each way come close to a gaussian.
    const int radius = qMax(1, qRound(blurRadius * scale / 2.0));
    // With blurRadius 3.2 the radius is 2 at scale 1 (1.6 rounds up) and 3 at scale 2; qMax keeps
    // it at least 1.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(a, w, h, radius, true);
        boxPass(a, w, h, radius, false);
    }

    QImage shadow(w, h, QImage::Format_ARGB32_Premultiplied);
    const int alpha = colour.alpha();
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(shadow.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Mask times colour alpha: full coverage under an alpha of 120 gives k = 120, and the
            // channels are scaled by k/255 to stay premultiplied.
            const int k = a[size_t(y) * w + x] * alpha / 255;
            line[x] = qRgba(colour.red() * k / 255, colour.green() * k / 255, colour.blue() * k / 255, k);
        }
    }
    QPainter p(&target);
    // Drawn source-over, so the shadow darkens what is already painted rather than replacing it.
    p.drawImage(0, 0, shadow);
}

void cutToOutline(QImage &target, int scale)
{
    const QRegion region = NoteGeometry::outlineRegion();
    const int w = target.width();
    const int h = target.height();
    // The window shape is made at logical pixels; a device pixel shows when
    // the logical pixel it belongs to does.
    const auto inside = [&](int x, int y) {
        // At scale 2, device pixel (5, 4) belongs to logical pixel (2, 2).
        return x >= 0 && y >= 0 && x < w && y < h && region.contains(QPoint(x / scale, y / scale));
    };
    QImage out = target.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            if (!inside(x, y)) {
                line[x] = qRgb(255, 255, 255);
            } else if (!inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1)) {
                const QRgb c = line[x];
                // Blue drops most, so paper yellow (255, 253, 80) becomes (214, 207, 56).
                line[x] = qRgb(qRed(c) * 84 / 100, qGreen(c) * 82 / 100, qBlue(c) * 70 / 100);
            }
        }
    }
    target = out;
}

} // namespace Raster
