#include "note/ArrowButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

ArrowButton::ArrowButton(Direction direction, const QString &caption, QWidget *parent)
    : QPushButton(caption, parent), m_direction(direction)
{
}

void ArrowButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);

    // A triangle about as tall as half the face, nudged when pressed.
    const QRectF face = rect().adjusted(3, 3, -3, -3);
    const qreal half = qMin(face.width(), face.height()) * 0.38;
    QPointF centre = face.center();
    if (isDown())
        centre += QPointF(1, 1);
    QPolygonF triangle;
    if (m_direction == Up)
        triangle << QPointF(centre.x() - half, centre.y() + half * 0.55) << QPointF(centre.x() + half, centre.y() + half * 0.55)
                 << QPointF(centre.x(), centre.y() - half * 0.6);
    else
        triangle << QPointF(centre.x() - half, centre.y() - half * 0.55) << QPointF(centre.x() + half, centre.y() - half * 0.55)
                 << QPointF(centre.x(), centre.y() + half * 0.6);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? palette().color(QPalette::ButtonText) : palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawPolygon(triangle);
}
