// Where the toolkit's tray is the system's own (Windows), it is always there.
#include "platform/TrayAreaWatch.h"

#include <QSystemTrayIcon>

struct TrayAreaWatch::Private
{
    bool present = false;
};

TrayAreaWatch::TrayAreaWatch(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->present = QSystemTrayIcon::isSystemTrayAvailable();
}

TrayAreaWatch::~TrayAreaWatch() = default;

bool TrayAreaWatch::present() const
{
    return d->present;
}
