#include "assets/Assets.h"

#include <QImage>

namespace Assets {

// Qt's PNG reader is built into the toolkit here (no plugin), and QImage may be
// used on any thread.
QImage decodePng(const QByteArray &bytes)
{
    QImage image;
    if (!image.loadFromData(bytes, "PNG"))
        return {};
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

} // namespace Assets
