#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

// Wakes the program at a moment of the wall clock, the time the desktop's clock
// shows. A QTimer counts an interval on the monotonic clock, which stands still
// while the machine sleeps and cannot count past about 24.8 days; this timer
// aims at the moment itself, so a moment that passed while the machine slept
// fires when it wakes. With nothing armed it costs no wake-ups at all.
//
// One moment at a time. Every signal comes from the event loop, never from
// inside wakeAt or stop.
class WallClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit WallClockTimer(QObject *parent = nullptr);
    // Watches zoneFolder in place of /etc for the files that name the system's
    // time zone (localtime, timezone): tests must not change the real zone.
    explicit WallClockTimer(const QString &zoneFolder, QObject *parent = nullptr);
    ~WallClockTimer() override;

    // Arms the timer for moment, replacing the moment armed before. The instant
    // counts, whatever zone moment is given in. A moment already past fires
    // promptly, once. An invalid moment disarms, as stop() does.
    void wakeAt(const QDateTime &moment);
    // Disarms: no due follows, not even for a moment reached but not yet reported.
    void stop();
    // A moment is armed and has not fired yet.
    bool isActive() const;

signals:
    // The armed moment was reached; the timer is disarmed now.
    void due();
    // The system clock was set while a moment was armed (Linux also reports a
    // wake from sleep this way: the wall clock moved on while the monotonic
    // clock stood still). The timer stays armed for the same moment, so one the
    // clock was set past still brings due. Not reported on other systems: there
    // the timer looks at the wall clock at least once an hour instead.
    void clockChanged();
    // The system's time zone changed (Linux only): the same local time now
    // means another instant, so moments planned in local time need planning
    // again. The C library and Qt's local time already use the new zone.
    void timeZoneChanged();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
