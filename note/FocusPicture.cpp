/*
 * Paints the label normally, then a dotted black one-pixel frame just inside its edges while it
 * has the focus.
 */
#include "note/FocusPicture.h"

#include <QPainter>

void FocusPicture::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
