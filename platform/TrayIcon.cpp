#include "platform/TrayIcon.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(QObject *parent) : QObject(parent), m_icon(new QSystemTrayIcon(this))
{
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
            m_lastTrigger.start();
            emit restoreRequested();
            break;
        case QSystemTrayIcon::DoubleClick:
            // The first click of a double click has already restored the note.
            if (m_lastTrigger.isValid() && m_lastTrigger.elapsed() <= QApplication::doubleClickInterval())
                break;
            emit restoreRequested();
            break;
        case QSystemTrayIcon::Context:
            emit menuRequested(QCursor::pos());
            break;
        default:
            break;
        }
    });
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::setIcon(const QLabel *image)
{
    if (image)
        setIcon(QIcon(image->pixmap()));
}

void TrayIcon::setIcon(const QIcon &icon)
{
    m_icon->setIcon(icon);
    m_icon->show();
}

void TrayIcon::setToolTip(const QString &text)
{
    m_icon->setToolTip(text);
}

void TrayIcon::hide()
{
    m_icon->hide();
}

namespace {
std::function<bool()> &availabilityProbe()
{
    static std::function<bool()> s_probe;
    return s_probe;
}
} // namespace

bool TrayIcon::isAvailable()
{
    if (availabilityProbe())
        return availabilityProbe()();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::setAvailabilityProbe(std::function<bool()> probe)
{
    availabilityProbe() = std::move(probe);
}
