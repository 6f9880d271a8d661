#pragma once

#include <QLabel>

// A picture box that can hold the focus and shows it with a dotted frame
// along its edges.
class FocusPicture : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override;
};
