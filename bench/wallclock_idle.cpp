// The idle program of bench/wallclock: it holds a WallClockTimer armed as told,
// prints "ready" and waits in the event loop.
//   wallclock_idle none      nothing armed
//   wallclock_idle SECONDS   armed that many seconds ahead (prints "due" then)
//   wallclock_idle poll      nothing armed, and a QTimer every second: the
//                            reference that shows what the count sees
#include "platform/WallClockTimer.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("3600");
    WallClockTimer timer;
    QObject::connect(&timer, &WallClockTimer::due, [] {
        std::puts("due");
        std::fflush(stdout);
    });
    QTimer poll;
    if (mode == QLatin1String("poll")) {
        QObject::connect(&poll, &QTimer::timeout, [] {});
        poll.start(1000);
    } else if (mode != QLatin1String("none")) {
        timer.wakeAt(QDateTime::currentDateTimeUtc().addSecs(mode.toLongLong()));
    }
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}
