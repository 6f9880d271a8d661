#pragma once

#include "designer/FileBox.h"
#include "shapes/ShapePoint.h"
#include "shapes/ShapeTable.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointF>

#include <array>

class EditorSurface;
class QAction;
class QMenu;
class QPainter;

// The shape editor: shows the note picture, lets the user click the corners of
// a polygon over it while a rubber-band line follows the pointer, and opens
// and saves shape files. Its coordinates are the note's client coordinates.
class frmRegionEditor : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int TableSize = ShapeTable::Size;
    // Entry PointCount is the rubber-band corner, so one entry stays free.
    static constexpr int MaxCorners = ShapeTable::EditorDrawing.maxCorners;
    static constexpr int ClientWidth = 320;
    static constexpr int ClientHeight = 201;

    explicit frmRegionEditor(QWidget *parent = nullptr);

    // Reads a shape file into the table, as "Open" does once a name is chosen.
    void openShapeFile(const QString &path);
    // Opens the file named at start. The pointer has not moved yet, so the
    // rubber band waits on the last corner: the first picture is the shape
    // as saved, not a line to a stale table entry.
    void openAtStart(const QString &path);

    // Handlers of the drawing surface; positions are in its pixels.
    void Form_MouseDown(Qt::MouseButton button, QPointF position);
    void Form_MouseMove(QPointF position);
    void Form_Paint(QPainter &painter) const;

    void mnuNew_Click();
    void mnuOpen_Click();
    void mnuSaveAs_Click();

    // Entries 0..PointCount-1 are the placed corners, entry PointCount the
    // rubber band that follows the pointer.
    std::array<ShapePoint, TableSize> Points{};
    qint16 PointCount = 0;

    FileBox Filebox;

    // Controls, also reachable by object name.
    EditorSurface *surface = nullptr;
    QMenu *mnuFile = nullptr;
    QAction *mnuNew = nullptr;
    QAction *mnuOpen = nullptr;
    QAction *mnuSave = nullptr;
    QAction *mnuSaveAs = nullptr;

private:
    void createMenu();
    // Reads into the table; the message to show, or an empty string.
    QString readShapeFile(const QString &path);
    void Redraw();

    QPixmap m_notePicture;
};
