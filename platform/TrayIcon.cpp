#include "platform/TrayIcon.h"

#include <QCursor>
#include <QLabel>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(QObject *parent) : QObject(parent), m_icon(new QSystemTrayIcon(this))
{
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
        case QSystemTrayIcon::DoubleClick:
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

void TrayIcon::setToolTip(const QString &text) { m_icon->setToolTip(text); }

void TrayIcon::hide() { m_icon->hide(); }

bool TrayIcon::isAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }
