#include "assets/Assets.h"

#include <QFile>

namespace Assets {

QPixmap pixmap(const QString &name, qreal devicePixelRatio)
{
    if (devicePixelRatio > 1.0) {
        QString hiDpi = name;
        hiDpi.insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        QPixmap sharp(QStringLiteral(":/") + hiDpi);
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    return QPixmap(QStringLiteral(":/") + name);
}

namespace {
QIcon iconFrom(const QString &base)
{
    QIcon icon;
    for (int size : {16, 32, 48, 256}) {
        const QString file = QStringLiteral(":/icons/%1-%2.png").arg(base).arg(size);
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}
} // namespace

QIcon noteIcon() { return iconFrom(QStringLiteral("notavo")); }
QIcon editorIcon() { return iconFrom(QStringLiteral("editor")); }
QIcon helpIcon() { return iconFrom(QStringLiteral("help")); }

} // namespace Assets
