// Where the system offers no timer on the wall clock (Windows here), a QTimer
// aims at the moment in steps of at most an hour. Its intervals may ignore a
// clock that was set or time the machine slept, so every step looks at the
// wall clock again: such a moment comes at most an hour late. Neither a set
// clock nor a new time zone is reported here.
#include "platform/WallClockTimer.h"

#include <QTimer>

#include <algorithm>

namespace {
constexpr qint64 longestStepMSecs = 60 * 60 * 1000;
}

struct WallClockTimer::Private
{
    QTimer step;
    qint64 moment = 0;
    bool armed = false;
};

WallClockTimer::WallClockTimer(QObject *parent) : WallClockTimer(QString(), parent) {}

WallClockTimer::WallClockTimer(const QString &zoneFolder, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    Q_UNUSED(zoneFolder)
    d->step.setSingleShot(true);
    // A coarse timer may be off by 5 % of its interval: minutes in an hour.
    d->step.setTimerType(Qt::PreciseTimer);
    connect(&d->step, &QTimer::timeout, this, [this] {
        if (!d->armed)
            return;
        const qint64 left = d->moment - QDateTime::currentMSecsSinceEpoch();
        if (left > 0) {
            d->step.start(int(std::min(left, longestStepMSecs)));
            return;
        }
        d->armed = false;
        emit due();
    });
}

WallClockTimer::~WallClockTimer() = default;

void WallClockTimer::wakeAt(const QDateTime &moment)
{
    if (!moment.isValid()) {
        stop();
        return;
    }
    d->moment = moment.toMSecsSinceEpoch();
    d->armed = true;
    // The first look comes from the event loop, so a moment already past fires
    // promptly but never inside this call.
    d->step.start(0);
}

void WallClockTimer::stop()
{
    d->armed = false;
    d->step.stop();
}

bool WallClockTimer::isActive() const
{
    return d->armed;
}
