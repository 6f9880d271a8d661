/*
 * Forwards the widget's paint, press and move events to the frmRegionEditor that owns it, so the
 * editor draws and takes input in this widget's pixels.
 */
#include "designer/EditorSurface.h"

#include "designer/frmRegionEditor.h"

#include <QMouseEvent>
#include <QPainter>

EditorSurface::EditorSurface(frmRegionEditor *editor) : QWidget(editor), m_editor(editor)
{
    // The rubber band follows the pointer with or without a button held.
    setMouseTracking(true);
    // Qt skips clearing the background, since Form_Paint fills the whole rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void EditorSurface::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_editor->Form_Paint(painter);
}

void EditorSurface::mousePressEvent(QMouseEvent *event)
{
    m_editor->Form_MouseDown(event->button(), event->position());
}

void EditorSurface::mouseMoveEvent(QMouseEvent *event)
{
    m_editor->Form_MouseMove(event->position());
}
