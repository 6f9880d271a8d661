#include "note/NoteButton.h"

#include "note/PopupMenu.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>

namespace {

// Light yellow (&H00C0FFFF&).
const QColor Face(255, 255, 192);

// A two-pixel raised border: light on the top and left, dark on the bottom
// and right; reversed while the button is pressed.
const QColor Highlight(255, 255, 255);
const QColor Light(227, 227, 227);
const QColor Shadow(160, 160, 160);
const QColor DarkShadow(105, 105, 105);

void bevel(QPainter &painter, const QRect &r, const QColor &topLeft, const QColor &bottomRight)
{
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight() - QPoint(1, 0));
    painter.drawLine(r.topLeft(), r.bottomLeft() - QPoint(0, 1));
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

} // namespace

NoteButton::NoteButton(const QString &caption, QWidget *parent) : QPushButton(caption, parent)
{
    setAutoDefault(false);
    QPalette colours = palette();
    colours.setColor(QPalette::Button, Face);
    setPalette(colours);
    // The face is drawn here, whatever the style would draw.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void NoteButton::setScale(qreal scale)
{
    m_scale = scale;
    update();
}

QRect NoteButton::paintFrame(QPainter &painter) const
{
    painter.fillRect(rect(), Face);
    painter.scale(m_scale, m_scale);
    const QRect outer(0, 0, qRound(width() / m_scale), qRound(height() / m_scale));
    const bool sunken = isDown() || isChecked();
    if (sunken) {
        bevel(painter, outer, DarkShadow, Highlight);
        bevel(painter, outer.adjusted(1, 1, -1, -1), Shadow, Light);
    } else {
        bevel(painter, outer, Highlight, DarkShadow);
        bevel(painter, outer.adjusted(1, 1, -1, -1), Light, Shadow);
    }
    if (hasFocus()) {
        QPen dotted(Qt::black, 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(outer.adjusted(3, 3, -4, -4));
    }
    QRect inside = outer.adjusted(2, 2, -2, -2);
    if (sunken)
        inside.translate(1, 1);
    return inside;
}

QColor NoteButton::captionColour() const
{
    return isEnabled() ? QColor(Qt::black) : DarkShadow;
}

void NoteButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect inside = paintFrame(painter);
    painter.setPen(captionColour());
    painter.setFont(font());
    painter.drawText(inside, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

void NoteButton::keyPressEvent(QKeyEvent *event)
{
    // Tab and Backtab move the focus before they get here. Enter clicks as
    // Space does, though the note is no dialog with a default button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
    } else if (PopupMenu::isOpeningKey(event)) {
        // Not typed, but the note's menu opens as from anywhere on the note
        // (sent to it directly: the note keeps mouse events of its controls,
        // this kind included, from going up to it).
        QWidget *note = window();
        const QPoint centre = mapTo(note, rect().center());
        QContextMenuEvent request(QContextMenuEvent::Keyboard, centre, note->mapToGlobal(centre), event->modifiers());
        QCoreApplication::sendEvent(note, &request);
    } else
        QPushButton::keyPressEvent(event);
    event->accept();
}

void NoteButton::keyReleaseEvent(QKeyEvent *event)
{
    QPushButton::keyReleaseEvent(event);
    event->accept();
}
