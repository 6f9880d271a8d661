#pragma once

#include "note/NoteButton.h"

// A note button whose face shows a filled triangle pointing up or down, as
// the note's arrow buttons draw it, whatever fonts the desktop has.
class ArrowButton : public NoteButton
{
    Q_OBJECT

public:
    enum Direction { Up, Down };
    ArrowButton(Direction direction, const QString &caption, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Direction m_direction;
};
