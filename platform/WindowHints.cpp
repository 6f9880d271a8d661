#include "platform/WindowHints.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Sees every window of the program being shown, before it is mapped, and
// marks those that belong to the owner.
class OwnedWindowWatcher : public QObject
{
public:
    OwnedWindowWatcher(QWidget *owner) : QObject(owner), m_owner(owner) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget->isWindow() && ownedByOwner(widget))
                WindowHints::skipTaskListsBeforeMapping(widget);
        }
        return false;
    }

private:
    bool ownedByOwner(QWidget *window) const
    {
        // Pop-up menus and tool tips never are task list entries.
        const Qt::WindowType type = window->windowType();
        if (type == Qt::Popup || type == Qt::ToolTip)
            return false;
        for (QWidget *w = window; w; w = w->parentWidget())
            if (w == m_owner)
                return true;
        return false;
    }

    QPointer<QWidget> m_owner;
};

// Sees the window being shown, before it is mapped.
class MovableWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched == parent())
            WindowHints::movableBeforeMapping(static_cast<QWidget *>(watched));
        return false;
    }
};

} // namespace

void WindowHints::keepOffTaskLists(QWidget *window)
{
    // The window manager reads the hint when the window is mapped, and may
    // drop it when the window is withdrawn: it is set anew at every showing.
    qApp->installEventFilter(new OwnedWindowWatcher(window));
}

void WindowHints::keepMovable(QWidget *window)
{
    // The window manager reads the kind when the window is mapped: it is set
    // anew at every showing, as the toolkit may have written it again.
    window->installEventFilter(new MovableWatcher(window));
}
