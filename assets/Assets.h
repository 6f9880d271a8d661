#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The pictures compiled into the program. A picture "name.png" may come with
// "name@2x.png", which is used on screens of device pixel ratio above 1.
namespace Assets {

QPixmap pixmap(const QString &name, qreal devicePixelRatio = 1.0);

// The picture at scale times its size, for a screen of that device pixel
// ratio: drawn from the stored size at or above what is needed ("@2x",
// "@4x"), scaled down smoothly, so it stays sharp at every size.
QPixmap scaledPixmap(const QString &name, qreal scale, qreal devicePixelRatio = 1.0);

// Decodes a PNG held in memory into RGB32 for an opaque picture, ARGB32 for
// one with alpha; a null image for anything else. Every picture here is read
// this way. It touches no toolkit state (no image plugins: libpng alone on
// Linux, the toolkit's built-in reader on Windows), so it may run on any
// thread at any time, even before the application object exists.
QImage decodePng(const QByteArray &png);

// Starts decoding these pictures ("note.png", "icons/notavo-16.png") on a
// worker thread. It may run before the application object exists, so decoding
// overlaps the toolkit's own start. Later reads wait for the worker; the
// first read of such a picture takes its decoded image.
void preload(const QStringList &names);
// Waits for the worker and drops what nobody took.
void dropPreloaded();

QIcon noteIcon();
// One size of the note's icon, sharp at the given device pixel ratio, without
// decoding the other sizes.
QPixmap noteIconPixmap(int size, qreal devicePixelRatio = 1.0);
QIcon editorIcon();
QIcon helpIcon();

} // namespace Assets
