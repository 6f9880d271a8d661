// Systems without a session bus have no StatusNotifierItem trays.
#include "platform/StatusNotifier.h"

#include <QIcon>
#include <QMenu>

struct StatusNotifier::Private
{
};

StatusNotifier::StatusNotifier(QObject *parent) : QObject(parent) {}

StatusNotifier::~StatusNotifier() = default;

void StatusNotifier::watch() {}

bool StatusNotifier::answered() const
{
    // Always true, so TrayIcon::update never waits on a bus answer before giving an embedding tray
    // the toolkit's icon.
    return true;
}

bool StatusNotifier::hostPresent() const
{
    // Always false: no bus item is ever published, and availability rests on TrayAreaWatch alone.
    return false;
}

void StatusNotifier::setIcon(const QIcon &) {}

void StatusNotifier::setToolTip(const QString &) {}

void StatusNotifier::setMenu(QMenu *) {}

void StatusNotifier::setPublished(bool) {}

bool StatusNotifier::published() const
{
    return false;
}
