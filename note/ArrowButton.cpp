/*
 * Paints the NoteButton frame first, then fills a triangle in the caption colour. The triangle is
 * centred in the rectangle paintFrame returns, which already moves by a pixel while the button is
 * down and uses the painter's scaled, natural-size units.
 */
#include "note/ArrowButton.h"

#include <QPainter>

ArrowButton::ArrowButton(Direction direction, const QString &caption, QWidget *parent)
    : NoteButton(caption, parent), m_direction(direction)
{
}

void ArrowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect inside = paintFrame(painter);

    // A triangle about as tall as half the face, nudged with it when pressed.
    const QRectF face = QRectF(inside).adjusted(1, 1, -1, -1);
    // Example: a face 20 by 14 gives half = 14 × 0.38 = 5.32, so the triangle is about 10.6 wide.
    const qreal half = qMin(face.width(), face.height()) * 0.38;
    const QPointF centre = face.center();
    QPolygonF triangle;
    if (m_direction == Up)
        triangle << QPointF(centre.x() - half, centre.y() + half * 0.55)
                 << QPointF(centre.x() + half, centre.y() + half * 0.55)
                 << QPointF(centre.x(), centre.y() - half * 0.6);
    else
        triangle << QPointF(centre.x() - half, centre.y() - half * 0.55)
                 << QPointF(centre.x() + half, centre.y() - half * 0.55)
                 << QPointF(centre.x(), centre.y() + half * 0.6);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(captionColour());
    painter.drawPolygon(triangle);
}
