// A timerfd on CLOCK_REALTIME with an absolute expiry: the kernel fires it when
// the wall clock reaches the moment, so nothing here counts or polls. Sleep
// needs no code of its own: the wall clock goes on while the machine sleeps,
// and a moment passed meanwhile expires as the machine wakes.
#include "platform/WallClockTimer.h"

#include <QFile>
#include <QSocketNotifier>
#include <QtDebug>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// Arms fd for msecsSinceEpoch on the wall clock; CANCEL_ON_SET makes the kernel
// report a clock that is set meanwhile.
bool arm(int fd, qint64 msecsSinceEpoch)
{
    itimerspec when{};
    if (msecsSinceEpoch > 0) {
        when.it_value.tv_sec = time_t(msecsSinceEpoch / 1000);
        when.it_value.tv_nsec = long(msecsSinceEpoch % 1000) * 1000000L;
    } else {
        // The kernel refuses times before 1970, and a zero expiry would disarm:
        // the first instant after 1970 is just as past.
        when.it_value.tv_nsec = 1;
    }
    return ::timerfd_settime(fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &when, nullptr) == 0;
}

void disarm(int fd)
{
    const itimerspec never{};
    ::timerfd_settime(fd, 0, &never, nullptr);
}

// The files that name the system's zone. TZ would override them, but no other
// program can change our environment.
bool namesTheZone(const char *name)
{
    return std::strcmp(name, "localtime") == 0 || std::strcmp(name, "timezone") == 0;
}

// Reads every pending event of an inotify fd; true when one of them concerns
// the zone's files.
bool zoneFilesChanged(int fd)
{
    alignas(inotify_event) char buffer[4096];
    bool changed = false;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return changed;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Events lost to a full queue may have been the zone's.
            if ((event->mask & IN_Q_OVERFLOW) || (event->len > 0 && namesTheZone(event->name)))
                changed = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

} // namespace

struct WallClockTimer::Private
{
    int timerFd = -1;
    int zoneFd = -1;
    // Destroyed before the descriptors they watch are closed.
    std::unique_ptr<QSocketNotifier> timerNotifier;
    std::unique_ptr<QSocketNotifier> zoneNotifier;
    qint64 moment = 0;
    bool armed = false;

    ~Private()
    {
        timerNotifier.reset();
        zoneNotifier.reset();
        if (timerFd >= 0)
            ::close(timerFd);
        if (zoneFd >= 0)
            ::close(zoneFd);
    }
};

WallClockTimer::WallClockTimer(QObject *parent) : WallClockTimer(QStringLiteral("/etc"), parent) {}

WallClockTimer::WallClockTimer(const QString &zoneFolder, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    d->timerFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (d->timerFd < 0) {
        qWarning("notavo: no wall-clock timer (%s): nothing will wake at its time", std::strerror(errno));
    } else {
        d->timerNotifier = std::make_unique<QSocketNotifier>(d->timerFd, QSocketNotifier::Read);
        connect(d->timerNotifier.get(), &QSocketNotifier::activated, this, [this] {
            quint64 expirations = 0;
            const ssize_t got = ::read(d->timerFd, &expirations, sizeof expirations);
            if (got == ssize_t(sizeof expirations)) {
                if (!d->armed)
                    return;
                d->armed = false;
                emit due();
            } else if (got < 0 && errno == ECANCELED && d->armed) {
                // The clock was set. An expiry that came with the change is
                // dropped by that same read, so aim at the moment again: if
                // the clock was set past it, it expires at once.
                d->armed = arm(d->timerFd, d->moment);
                if (!d->armed)
                    qWarning("notavo: the wall-clock timer could not be armed again (%s)", std::strerror(errno));
                emit clockChanged();
            }
            // Anything else (EAGAIN after a re-arm, a change while disarmed)
            // leaves nothing to report.
        });
    }

    // The zone's files are usually replaced (a symlink renamed over the old
    // one, or removed and made again), so the folder is watched rather than
    // the files; a file rewritten in place shows as closed after writing.
    // Its own inotify rather than QFileSystemWatcher, which falls back to
    // polling every second when inotify runs short, and cannot tell which
    // file in the folder changed.
    d->zoneFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    const QByteArray folder = QFile::encodeName(zoneFolder);
    if (d->zoneFd < 0 ||
        ::inotify_add_watch(d->zoneFd, folder.constData(),
                            IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ONLYDIR) < 0) {
        qWarning("notavo: changes of the time zone in %s go unnoticed (%s)", folder.constData(), std::strerror(errno));
        return;
    }
    d->zoneNotifier = std::make_unique<QSocketNotifier>(d->zoneFd, QSocketNotifier::Read);
    connect(d->zoneNotifier.get(), &QSocketNotifier::activated, this, [this] {
        if (!zoneFilesChanged(d->zoneFd))
            return;
        // Qt's local time calls tzset() itself; this is for anything else in
        // the program that uses the C library's local time.
        ::tzset();
        emit timeZoneChanged();
    });
}

WallClockTimer::~WallClockTimer() = default;

void WallClockTimer::wakeAt(const QDateTime &moment)
{
    if (!moment.isValid()) {
        stop();
        return;
    }
    if (d->timerFd < 0)
        return;
    d->moment = moment.toMSecsSinceEpoch();
    d->armed = arm(d->timerFd, d->moment);
    if (!d->armed)
        qWarning("notavo: the wall-clock timer could not be armed (%s)", std::strerror(errno));
}

void WallClockTimer::stop()
{
    d->armed = false;
    if (d->timerFd >= 0)
        disarm(d->timerFd);
}

bool WallClockTimer::isActive() const
{
    return d->armed;
}
