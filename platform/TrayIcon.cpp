#include "platform/TrayIcon.h"

#include "platform/StatusNotifier.h"
#include "platform/TrayAreaWatch.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

TrayIcon *&current()
{
    static TrayIcon *s_current = nullptr;
    return s_current;
}

std::function<bool()> &availabilityProbe()
{
    static std::function<bool()> s_probe;
    return s_probe;
}

} // namespace

TrayIcon::TrayIcon(QObject *parent)
    : QObject(parent), m_area(new TrayAreaWatch(this)), m_notifier(new StatusNotifier(this))
{
    if (!current())
        current() = this;
    m_wasAvailable = available();
    connect(m_area, &TrayAreaWatch::changed, this, &TrayIcon::update);
    connect(m_notifier, &StatusNotifier::hostChanged, this, &TrayIcon::update);
    connect(m_notifier, &StatusNotifier::activateRequested, this, &TrayIcon::restoreRequested);
    connect(m_notifier, &StatusNotifier::menuRequested, this, [this](const QPoint &at) {
        // A tray that gives no place, or one off every screen (XWayland does
        // not know where a Wayland tray is), gets the menu at the pointer.
        emit menuRequested(!at.isNull() && QGuiApplication::screenAt(at) ? at : QCursor::pos());
    });
}

TrayIcon::~TrayIcon()
{
    if (current() == this)
        current() = nullptr;
}

void TrayIcon::setIcon(const QIcon &icon)
{
    m_picture = icon;
    m_notifier->setIcon(icon);
    if (m_icon)
        m_icon->setIcon(icon);
}

void TrayIcon::setToolTip(const QString &text)
{
    m_toolTip = text;
    m_notifier->setToolTip(text);
    if (m_icon)
        m_icon->setToolTip(text);
}

void TrayIcon::setMenu(QMenu *menu)
{
    // Embedding trays keep the note's own menu at the pointer (menuRequested),
    // so only the bus item carries it.
    m_notifier->setMenu(menu);
}

void TrayIcon::show()
{
    m_shown = true;
    m_notifier->watch();
    update();
}

void TrayIcon::hide()
{
    m_shown = false;
    update();
}

bool TrayIcon::available() const
{
    return m_area->present() || m_notifier->hostPresent();
}

void TrayIcon::update()
{
    if (m_inIconEvent) {
        // Deleting the toolkit's icon under its own mouse handler crashes.
        m_updateAfterEvent = true;
        return;
    }
    // The bus item wins where a tray offers both; the toolkit's icon waits
    // for the bus's answer, so it never registers an item of its own.
    const bool item = m_shown && m_notifier->hostPresent();
    const bool embedded = m_shown && !item && m_notifier->answered() && m_area->present();
    m_notifier->setPublished(item);
    if (embedded && !m_icon)
        createToolkitIcon();
    else if (!embedded && m_icon)
        delete m_icon;

    const bool now = available();
    if (now != m_wasAvailable) {
        m_wasAvailable = now;
        emit availabilityChanged(now);
    }
}

void TrayIcon::createToolkitIcon()
{
    m_icon = new QSystemTrayIcon(m_picture, this);
    m_icon->setToolTip(m_toolTip);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) { onToolkitActivated(reason); });
    m_icon->show();
}

void TrayIcon::onToolkitActivated(int reason)
{
    ++m_inIconEvent;
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        m_lastTrigger.start();
        emit restoreRequested();
        break;
    case QSystemTrayIcon::DoubleClick:
        // The first click of a double click has already restored the note.
        if (!m_lastTrigger.isValid() || m_lastTrigger.elapsed() > QApplication::doubleClickInterval())
            emit restoreRequested();
        break;
    case QSystemTrayIcon::MiddleClick:
        emit restoreRequested();
        break;
    case QSystemTrayIcon::Context:
        emit menuRequested(QCursor::pos());
        break;
    default:
        break;
    }
    --m_inIconEvent;
    if (!m_inIconEvent && m_updateAfterEvent) {
        m_updateAfterEvent = false;
        // Still inside the icon's handler: from the event loop.
        QMetaObject::invokeMethod(this, &TrayIcon::update, Qt::QueuedConnection);
    }
}

bool TrayIcon::isAvailable()
{
    if (availabilityProbe())
        return availabilityProbe()();
    return current() && current()->available();
}

void TrayIcon::setAvailabilityProbe(std::function<bool()> probe)
{
    availabilityProbe() = std::move(probe);
}
