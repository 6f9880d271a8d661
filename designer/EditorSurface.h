#pragma once

#include <QWidget>

class frmRegionEditor;

// The editor's drawing surface: the client area under the menu bar. It hands
// presses, moves and paint requests to the editor, whose coordinates are this
// widget's pixels.
class EditorSurface : public QWidget
{
    Q_OBJECT

public:
    explicit EditorSurface(frmRegionEditor *editor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    frmRegionEditor *m_editor;
};
