#include "assets/Assets.h"

#include <QImage>
#include <QImageReader>
#include <QtMath>

#include <iterator>

namespace Assets {

namespace {

// Every picture here is a PNG. Named as such and without format detection, the
// reader takes Qt's own PNG decoder at once; otherwise it first asks every
// image plugin about the file, which loads them all (and libjpeg) at start-up.
QImage readPng(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

constexpr int IconSizes[] = {16, 32, 48, 256};

QIcon iconFrom(const QString &base)
{
    QIcon icon;
    for (int size : IconSizes) {
        const QImage image = readPng(QStringLiteral(":/icons/%1-%2.png").arg(base).arg(size));
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

QPixmap pixmap(const QString &name, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1.0) {
        QString hiDpi = name;
        hiDpi.insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        QPixmap sharp = QPixmap::fromImage(readPng(QStringLiteral(":/") + hiDpi));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    return QPixmap::fromImage(readPng(QStringLiteral(":/") + name));
}

QIcon noteIcon()
{
    return iconFrom(QStringLiteral("notavo"));
}
QPixmap noteIconPixmap(int size, qreal devicePixelRatio)
{
    const int wanted = qCeil(size * devicePixelRatio);
    int stored = IconSizes[std::size(IconSizes) - 1];
    for (int candidate : IconSizes) {
        if (candidate >= wanted) {
            stored = candidate;
            break;
        }
    }
    QImage image = readPng(QStringLiteral(":/icons/notavo-%1.png").arg(stored));
    if (image.isNull())
        return {};
    if (image.width() != wanted)
        image = image.scaled(wanted, wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(qreal(wanted) / size);
    return pixmap;
}

QIcon editorIcon()
{
    return iconFrom(QStringLiteral("editor"));
}
QIcon helpIcon()
{
    return iconFrom(QStringLiteral("help"));
}

} // namespace Assets
