// The note's size: the whole note, pictures, outline, text and buttons,
// grows and shrinks in steps, its top-right corner staying where it is.
#include "note/frmMain.h"

#include "assets/Assets.h"
#include "note/NoteButton.h"
#include "settings/NoteSize.h"
#include "shapes/clsVorm.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QWheelEvent>

namespace {
// The note as drawn: its picture and the window cut from it.
constexpr int NaturalWidth = 320;
constexpr int NaturalPictureHeight = 200;
} // namespace

qreal frmMain::scale() const
{
    return m_sizePercent / 100.0;
}

QPoint frmMain::sizedPictureOrigin() const
{
    return QPoint(0, -qRound(PictureRowsAbove * scale()));
}

QPointF frmMain::toNaturalPicture(QPointF windowPoint) const
{
    return (windowPoint - QPointF(sizedPictureOrigin())) / scale();
}

QRect frmMain::sized(const QRect &natural) const
{
    // Both edges are scaled, so neighbouring controls stay neighbours.
    const QRect onPicture = natural.translated(-pictureOrigin());
    const qreal s = scale();
    const int left = qRound(onPicture.x() * s);
    const int top = qRound(onPicture.y() * s);
    const int right = qRound((onPicture.x() + onPicture.width()) * s);
    const int bottom = qRound((onPicture.y() + onPicture.height()) * s);
    return QRect(left, top, right - left, bottom - top).translated(sizedPictureOrigin());
}

QRect frmMain::onWindow(const QRect &onNaturalPicture) const
{
    return sized(onNaturalPicture.translated(pictureOrigin()));
}

QPixmap frmMain::sizedPicture(const QString &name) const
{
    return Assets::scaledPixmap(name, scale(), devicePixelRatioF());
}

void frmMain::rememberNaturalLayout()
{
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        m_naturalGeometry.insert(child, child->geometry());
        // The controls keep their mouse events, wheel included, from the
        // note: it sees their wheel here (eventFilter).
        child->installEventFilter(this);
        if (qobject_cast<QLabel *>(child) && child->font().pixelSize() > 0)
            m_naturalFontPixels.insert(child, child->font().pixelSize());
    }
}

void frmMain::loadNoteSize()
{
    // The natural note is what the constructor drew: only another size is drawn anew.
    const int stored = NoteSize::stored();
    if (stored != m_sizePercent) {
        m_sizePercent = stored;
        applySize();
    }
}

int frmMain::noteSize() const
{
    return m_sizePercent;
}

bool frmMain::setNoteSize(int percent)
{
    if (!NoteSize::steps().contains(percent))
        return false;
    if (percent != m_sizePercent) {
        m_sizePercent = percent;
        applySize();
    }
    NoteSize::keep(percent);
    return true;
}

void frmMain::applySize()
{
    const qreal s = scale();
    // The top-right corner stays where it is; the drag's limits then hold
    // the larger note inside the screen.
    const QRect before(framePlace(), frameGeometry().size());
    const int right = before.x() + before.width();

    for (auto it = m_naturalGeometry.cbegin(); it != m_naturalGeometry.cend(); ++it)
        it.key()->setGeometry(sized(it.value()));
    for (auto it = m_naturalFontPixels.cbegin(); it != m_naturalFontPixels.cend(); ++it) {
        QFont font = it.key()->font();
        font.setPixelSize(qMax(1, qRound(it.value() * s)));
        it.key()->setFont(font);
    }
    // The buttons draw their border and focus frame at the natural size, scaled.
    for (NoteButton *button : findChildren<NoteButton *>(QString(), Qt::FindDirectChildrenOnly))
        button->setScale(s);
    Picture1->setLineWidth(qMax(1, qRound(s)));

    m_notePicture = sizedPicture(QStringLiteral("note.png"));
    for (QLabel *label : findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString file = label->property("pictureFile").toString();
        if (!file.isEmpty())
            label->setPixmap(sizedPicture(file));
    }
    Image1->setPixmap(Assets::noteIconPixmap(qRound(16 * s), devicePixelRatioF()));
    clearLayer();

    resize(qRound(NaturalWidth * s), qRound(NaturalPictureHeight * s) + sizedPictureOrigin().y());
    m_appliedShapeRevision = -1;
    ApplyWindowShape();
    if (isVisible()) {
        placeWindow(QPoint(right - frameGeometry().width(), before.y()));
        keepInsidePrimaryScreen();
    }
    update();
}

bool frmMain::sizeKey(const QKeyEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal: // plus without Shift on many keyboards
        setNoteSize(NoteSize::larger(m_sizePercent));
        return true;
    case Qt::Key_Minus:
        setNoteSize(NoteSize::smaller(m_sizePercent));
        return true;
    case Qt::Key_0:
        setNoteSize(NoteSize::Normal);
        return true;
    default:
        return false;
    }
}

void frmMain::wheelEvent(QWheelEvent *event)
{
    if (!sizeWheel(event))
        event->ignore();
}

bool frmMain::sizeWheel(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier))
        return false;
    // A fine-grained wheel sends small steps: one size per notch's worth.
    m_wheelTurned += event->angleDelta().y();
    while (m_wheelTurned >= 120) {
        m_wheelTurned -= 120;
        setNoteSize(NoteSize::larger(m_sizePercent));
    }
    while (m_wheelTurned <= -120) {
        m_wheelTurned += 120;
        setNoteSize(NoteSize::smaller(m_sizePercent));
    }
    event->accept();
    return true;
}
