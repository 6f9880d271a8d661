#include "designer/frmRegionEditor.h"

#include "assets/Assets.h"
#include "designer/EditorSurface.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "shapes/ShapeFile.h"
#include "shapes/ShapeTable.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QVector>

#include <cmath>

namespace {

// Halves go to the even neighbour, as everywhere else in the program.
ShapePoint rounded(QPointF position)
{
    return ShapePoint{static_cast<qint32>(std::nearbyint(position.x())),
                      static_cast<qint32>(std::nearbyint(position.y()))};
}

} // namespace

frmRegionEditor::frmRegionEditor(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmRegionEditor"));
    setWindowTitle(QStringLiteral("Form2"));
    setWindowIcon(Assets::editorIcon());

    surface = new EditorSurface(this);
    surface->setObjectName(QStringLiteral("surface"));
    setCentralWidget(surface);
    createMenu();

    m_notePicture = Assets::pixmap(QStringLiteral("note.png"), devicePixelRatioF());

    // The client area below the menu bar starts at the note picture's size
    // plus one row; the window stays sizable.
    resize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());

    PointCount = 0;
    Filebox.FileName = ProgramFolder::file(QStringLiteral("*.*"));
}

void frmRegionEditor::createMenu()
{
    mnuFile = menuBar()->addMenu(QStringLiteral("File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));

    mnuNew = mnuFile->addAction(QStringLiteral("New"), this, &frmRegionEditor::mnuNew_Click);
    mnuNew->setObjectName(QStringLiteral("mnuNew"));
    mnuOpen = mnuFile->addAction(QStringLiteral("Open"), this, &frmRegionEditor::mnuOpen_Click);
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    mnuSave = mnuFile->addAction(QStringLiteral("Save"));
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    mnuSave->setEnabled(false);
    mnuSaveAs = mnuFile->addAction(QStringLiteral("Save As..."), this, &frmRegionEditor::mnuSaveAs_Click);
    mnuSaveAs->setObjectName(QStringLiteral("mnuSaveAs"));
}

void frmRegionEditor::Form_MouseDown(Qt::MouseButton button, QPointF position)
{
    if (button != Qt::LeftButton)
        return;
    // Entry MaxCorners belongs to the rubber band: a full table takes no more.
    if (PointCount >= MaxCorners)
        return;
    const ShapePoint corner = rounded(position);
    Points[PointCount] = corner;
    ++PointCount;
    // The repaint comes later, after the count moved on: start the rubber band
    // at the new corner so it draws what the press drew.
    Points[PointCount] = corner;
    Redraw();
}

void frmRegionEditor::Form_MouseMove(QPointF position)
{
    Points[PointCount] = rounded(position);
    Redraw();
}

void frmRegionEditor::Redraw()
{
    surface->update();
}

void frmRegionEditor::Form_Paint(QPainter &painter) const
{
    painter.fillRect(surface->rect(), surface->palette().window());
    painter.drawPixmap(0, 0, m_notePicture);

    // The closed polygon through the placed corners and the rubber band.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    for (int i = 0; i <= PointCount; ++i) {
        const int j = i + 1 > PointCount ? 0 : i + 1;
        const ShapePoint &a = Points[i];
        const ShapePoint &b = Points[j];
        // A line from a point to itself draws nothing.
        if (a != b)
            painter.drawLine(a.X, a.Y, b.X, b.Y);
    }
}

void frmRegionEditor::mnuNew_Click()
{
    // The old drawing stays until the next move or paint.
    PointCount = 0;
}

void frmRegionEditor::mnuOpen_Click()
{
    const QString name = Filebox.ShowOpen(this);
    if (name.isEmpty())
        return;
    openShapeFile(name);
}

void frmRegionEditor::openShapeFile(const QString &path)
{
    const QString message = readShapeFile(path);
    if (!message.isEmpty())
        Dialogs::message(this, message);
}

QString frmRegionEditor::readShapeFile(const QString &path)
{
    if (FileBox::isPattern(path))
        return {};
    const ShapeTable::Applied applied = ShapeTable::apply(path, ShapeTable::EditorDrawing, Points.data());
    if (applied.changed)
        PointCount = static_cast<qint16>(applied.count);
    return applied.message;
}

void frmRegionEditor::openAtStart(const QString &path)
{
    Filebox.FileName = QFileInfo(path).absoluteFilePath();
    const QString message = readShapeFile(path);
    if (PointCount > 0)
        Points[PointCount] = Points[PointCount - 1];
    Redraw();
    if (!message.isEmpty())
        Dialogs::message(this, message);
}

void frmRegionEditor::mnuSaveAs_Click()
{
    const QString name = Filebox.ShowSave(this);
    if (name.isEmpty())
        return;
    const QVector<ShapePoint> corners(Points.begin(), Points.begin() + PointCount);
    if (FileBox::isPattern(name) || !ShapeFile::write(name, corners)) {
        Dialogs::message(this, QStringLiteral("The shape could not be saved as %1.\nAny file of that name was left "
                                              "as it was.")
                                   .arg(QDir::toNativeSeparators(name)));
    }
}
