/*
 * Presents the note's hot spots to accessibility clients as buttons. factory makes a NoteInterface
 * for an frmMain. NoteInterface lists the note's widget children first and then one HotSpotButton
 * for each hot spot. Button interfaces are made on first request, registered with QAccessible to
 * get ids, and deleted with the NoteInterface. Each button reads its name, box and press action
 * from the note at every call, through a QPointer that turns null when the note is destroyed.
 */
#include "note/NoteAccessibility.h"

#include "note/HotSpotTable.h"
#include "note/frmMain.h"
#include "shapes/clsHotSpots.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QPolygon>
#include <QWindow>
#include <QtMath>

#include <vector>

namespace {

class HotSpotButton : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    HotSpotButton(frmMain *note, int spot) : m_note(note), m_spot(spot) {}

    // The index is checked against the current count each time, so a spot beyond the count is
    // reported invalid.
    bool isValid() const override { return m_note && m_note->hotSpots() && m_spot < m_note->hotSpots()->count(); }
    // A spot has no QObject of its own.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_note ? m_note->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_note); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QAccessible::Role role() const override { return QAccessible::Button; }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return QString();
        const QString naam = m_note->hotSpots()->name(m_spot);
        const HotSpotRow *row = HotSpotTable::find(naam);
        // A spot name with no table row is spoken as it stands.
        return row ? QString::fromLatin1(row->spoken) : naam;
    }

    // The box around the spot's corners, on the screen.
    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const clsVorm &shape = m_note->hotSpots()->shape(m_spot);
        QPolygon corners;
        // Takes at most TableSize corners and subtracts the shape's frame offsets. The box then
        // goes through onWindow, and mapToGlobal gives screen coordinates.
        for (int i = 0; i < qMin(shape.pointCount(), clsVorm::TableSize); ++i)
            corners << QPoint(shape.points()[i].X - shape.frameX(), shape.points()[i].Y - shape.frameY());
        if (corners.isEmpty())
            return QRect();
        const QRect box = m_note->onWindow(corners.boundingRect());
        return QRect(m_note->mapToGlobal(box.topLeft()), box.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        // Hidden while the note is gone or not visible, or while the spot's box is empty.
        s.invisible = !isValid() || !m_note->isVisible() || rect().isEmpty();
        return s;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is the only one offered besides the base interface.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
    void doAction(const QString &actionName) override
    {
        // The press goes to the note by the spot's name, and only while the spot is still valid.
        if (actionName == pressAction() && isValid())
            m_note->pressHotSpot(m_note->hotSpots()->name(m_spot));
    }

private:
    QPointer<frmMain> m_note;
    int m_spot;
};

// The note with its controls, followed by its painted buttons.
class NoteInterface : public QAccessibleWidget
{
public:
    explicit NoteInterface(frmMain *note) : QAccessibleWidget(note, QAccessible::Window), m_note(note) {}

    ~NoteInterface() override
    {
        for (QAccessible::Id id : m_spotIds)
            QAccessible::deleteAccessibleInterface(id);
    }

    // Example: 3 widget children and 4 spots give 7 children, and child(5) is spot 2.
    int childCount() const override { return QAccessibleWidget::childCount() + spotCount(); }

    QAccessibleInterface *child(int index) const override
    {
        const int controls = QAccessibleWidget::childCount();
        if (index < controls)
            return QAccessibleWidget::child(index);
        const int spot = index - controls;
        if (spot >= spotCount())
            return nullptr;
        // Every lower index is registered as well, so m_spotIds[i] always holds spot i. A first
        // request for spot 2 registers spots 0, 1 and 2.
        while (int(m_spotIds.size()) <= spot)
            m_spotIds.push_back(
                QAccessible::registerAccessibleInterface(new HotSpotButton(m_note, int(m_spotIds.size()))));
        return QAccessible::accessibleInterface(m_spotIds[spot]);
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Only spots already created can match here, because a spot not yet requested has no
        // interface to be asked about.
        for (size_t i = 0; i < m_spotIds.size(); ++i)
            if (QAccessible::accessibleInterface(m_spotIds[i]) == child)
                return QAccessibleWidget::childCount() + int(i);
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // Each spot's screen box is tested first. The exact shape test with OpVorm then runs in
        // natural picture coordinates, floored so that fractions round down. A point inside no
        // spot falls through to the widget children.
        for (int i = 0; i < spotCount(); ++i) {
            QAccessibleInterface *spot = child(QAccessibleWidget::childCount() + i);
            if (spot && spot->rect().contains(x, y)) {
                const QPointF onPicture = m_note->toNaturalPicture(m_note->mapFromGlobal(QPoint(x, y)));
                const QPoint local(qFloor(onPicture.x()), qFloor(onPicture.y()));
                if (m_note->hotSpots()->shape(i).OpVorm(qint16(local.x()), qint16(local.y())))
                    return spot;
            }
        }
        return QAccessibleWidget::childAt(x, y);
    }

private:
    int spotCount() const { return m_note->hotSpots() ? m_note->hotSpots()->count() : 0; }

    frmMain *m_note;
    // Mutable because the const child() fills it on demand.
    mutable std::vector<QAccessible::Id> m_spotIds;
};

} // namespace

namespace NoteAccessibility {

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Only an frmMain widget gets an interface here. Any other class gets null, which leaves Qt to
    // its other factories and its defaults.
    if (className == QLatin1String("frmMain") && object && object->isWidgetType())
        if (auto *note = qobject_cast<frmMain *>(object))
            return new NoteInterface(note);
    return nullptr;
}

} // namespace NoteAccessibility
