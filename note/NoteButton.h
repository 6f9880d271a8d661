#pragma once

#include <QPushButton>

// A push button of the note: a flat light-yellow face inside a plain raised
// border, drawn the same under every widget style, sunken while pressed and
// with a dotted frame while it holds the focus. Keys that reach it stay with
// it: Space and Enter click it, and nothing goes on to the note.
class NoteButton : public QPushButton
{
    Q_OBJECT

public:
    explicit NoteButton(const QString &caption, QWidget *parent = nullptr);

    // The note's size: border, focus frame and caption are drawn at the
    // natural size and scaled by this much, so they grow together.
    void setScale(qreal scale);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

    // The face, border and focus frame; returns the rectangle inside the
    // border, nudged by a pixel while the button is down.
    QRect paintFrame(QPainter &painter) const;
    QColor captionColour() const;

private:
    qreal m_scale = 1.0;
};
