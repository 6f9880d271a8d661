/*
 * Turns the pictures compiled into the resource table into images, pixmaps and icons, each decoded
 * by decodePng through readPng. One Preloaded object, made on first use, lets preload() decode
 * chosen pictures on a worker; readPng takes such an image when one is ready and otherwise decodes
 * from the resource. dropPreloaded() joins the worker and drops what was not taken, so it belongs
 * after the start-up pictures are read.
 */
#include "assets/Assets.h"

#include <QImage>
#include <QResource>
#include <QStringList>
#include <QtMath>

#include <algorithm>
#include <iterator>
#include <map>
#include <thread>
#include <utility>
#include <vector>

namespace Assets {

namespace {

// The bytes of a compiled-in file; empty when there is none. Reads the
// resource table, so call it on the interface thread (or before the
// application object exists).
QByteArray resourceBytes(const QString &path)
{
    const QResource resource(path);
    if (!resource.isValid())
        return {};
    if (resource.compressionAlgorithm() != QResource::NoCompression)
        return resource.uncompressedData();
    // Uncompressed data is wrapped with fromRawData, pointing into the resource data instead of
    // copying it.
    return QByteArray::fromRawData(reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size()));
}

} // namespace

namespace {

// Pictures decoded ahead by preload(), by resource path, each taken once. The
// worker alone fills the table; the interface thread reads it after joining.
class Preloaded
{
public:
    ~Preloaded() { finish(); }

    void start(const QStringList &paths)
    {
        // A second start first waits for any earlier worker and drops the images it left.
        finish();
        // The bytes are read here on the caller's thread, since resourceBytes reads the resource
        // table; only the decoding moves to the worker.
        std::vector<std::pair<QString, QByteArray>> files;
        for (const QString &path : paths)
            files.emplace_back(path, resourceBytes(path));
        m_worker = std::thread([this, files = std::move(files)] {
            for (const auto &[path, bytes] : files)
                m_images.insert_or_assign(path, decodePng(bytes));
        });
    }

    // A null image when the path was not decoded ahead (or was taken already).
    QImage take(const QString &path)
    {
        // Waits for the worker so the map is complete and no longer written while it is searched.
        join();
        const auto found = m_images.find(path);
        if (found == m_images.end())
            return {};
        QImage image = std::move(found->second);
        // Erased so each picture is handed out once; a later read of the same path decodes it
        // again.
        m_images.erase(found);
        return image;
    }

    void finish()
    {
        join();
        m_images.clear();
    }

private:
    void join()
    {
        if (m_worker.joinable())
            m_worker.join();
    }

    std::thread m_worker;
    std::map<QString, QImage> m_images;
};

Preloaded &preloaded()
{
    static Preloaded s_preloaded;
    return s_preloaded;
}

QImage readPng(const QString &path)
{
    const QImage ahead = preloaded().take(path);
    return ahead.isNull() ? decodePng(resourceBytes(path)) : ahead;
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

QPixmap scaledPixmap(const QString &name, qreal scale, qreal devicePixelRatio)
{
    const qreal wanted = scale * devicePixelRatio;
    // The smallest stored size at or above what is needed, else the largest.
    QImage source;
    int factor = 1;
    for (int stored : {1, 2, 4}) {
        if (stored > 1 && factor >= wanted)
            break;
        QString path = name;
        if (stored > 1)
            path.insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("@%1x").arg(stored));
        const QImage image = readPng(QStringLiteral(":/") + path);
        if (image.isNull())
            break;
        source = image;
        factor = stored;
    }
    if (source.isNull())
        return {};
    const QSize size(qRound(source.width() * wanted / factor), qRound(source.height() * wanted / factor));
    if (source.size() != size)
        source = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap sized = QPixmap::fromImage(source);
    sized.setDevicePixelRatio(devicePixelRatio);
    return sized;
}

void preload(const QStringList &names)
{
    QStringList paths;
    for (const QString &name : names)
        paths.append(QStringLiteral(":/") + name);
    preloaded().start(paths);
}

void dropPreloaded()
{
    preloaded().finish();
}

QIcon noteIcon()
{
    return iconFrom(QStringLiteral("notavo"));
}

QPixmap noteIconPixmap(int size, qreal devicePixelRatio)
{
    const int wanted = qCeil(size * devicePixelRatio);
    // The smallest stored size that is large enough, else the largest.
    const int *fit = std::lower_bound(std::begin(IconSizes), std::end(IconSizes), wanted);
    // Example: size 20 at ratio 1.5 wants 30 pixels and takes the 32 picture; 300 wants more than
    // any and takes 256, scaled up.
    const int stored = fit != std::end(IconSizes) ? *fit : IconSizes[std::size(IconSizes) - 1];
    QImage image = readPng(QStringLiteral(":/icons/notavo-%1.png").arg(stored));
    if (image.isNull())
        return {};
    if (image.width() != wanted)
        image = image.scaled(wanted, wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPixmap pixmap = QPixmap::fromImage(image);
    // The ratio comes from the rounded pixel count so the logical size stays size: 15 at 1.25
    // wants 19 pixels, ratio 19/15.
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
