#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures compiled into the program. A picture "name.png" may come with
// "name@2x.png", which is used on screens of device pixel ratio above 1.
namespace Assets {

QPixmap pixmap(const QString &name, qreal devicePixelRatio = 1.0);

QIcon noteIcon();
// One size of the note's icon, sharp at the given device pixel ratio, without
// decoding the other sizes.
QPixmap noteIconPixmap(int size, qreal devicePixelRatio = 1.0);
QIcon editorIcon();
QIcon helpIcon();

} // namespace Assets
