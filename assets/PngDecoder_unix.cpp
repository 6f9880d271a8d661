/*
 * Decodes PNG bytes with libpng's simplified reading interface straight into the rows of a QImage,
 * choosing the byte order that matches QImage's 32-bit pixel words on this machine.
 */
#include "assets/Assets.h"

#include <QImage>
#include <QSysInfo>

#include <png.h>

namespace Assets {

QImage decodePng(const QByteArray &bytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.constData(), size_t(bytes.size())))
        return {};
    const bool alpha = png.format & PNG_FORMAT_FLAG_ALPHA;
    // QImage's 32-bit formats hold one native-endian 0xAARRGGBB word per pixel.
    png.format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage image(int(png.width), int(png.height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (image.isNull()) {
        png_image_free(&png);
        return {};
    }
    if (!png_image_finish_read(&png, nullptr, image.bits(), png_int_32(image.bytesPerLine()), nullptr))
        return {};
    return image;
}

} // namespace Assets
