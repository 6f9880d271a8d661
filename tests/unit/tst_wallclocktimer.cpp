#include "platform/WallClockTimer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtTest>

#include <algorithm>
#include <ctime>
#include <functional>

#include <sys/stat.h>
#include <unistd.h>

// Built twice: against the system's own wall-clock timer, and against the
// timer that looks at the clock every hour (NOTAVO_WALLCLOCK_HOURLY).
#ifdef NOTAVO_WALLCLOCK_HOURLY
constexpr bool reportsTimeZones = false;
#else
constexpr bool reportsTimeZones = true;
#endif

namespace {

enum class Then { Nothing, Stop, MoveTo, Invalid };

// Changes something in a folder that stands for /etc; false when it could not.
using FolderChange = std::function<bool(const QDir &)>;

constexpr qint64 hour = 60 * 60 * 1000;
// A moment this far off will not come during a test.
constexpr qint64 far = 10 * 60 * 1000;
// Time left for a moment to be handled before a test looks at what came.
constexpr qint64 margin = 300;

QDateTime inZone(qint64 msecsSinceEpoch, const QString &zone)
{
    if (zone == QLatin1String("local"))
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch);
    if (zone == QLatin1String("utc"))
        return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, QTimeZone::utc());
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, QTimeZone(zone.toInt()));
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool makeLink(const QString &target, const QString &path)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

bool renamed(const QDir &folder, const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(folder.filePath(from)).constData(),
                    QFile::encodeName(folder.filePath(to)).constData()) == 0;
}

// Lets the wall clock pass `until` and the events due by then be handled.
void waitForWallClock(qint64 until)
{
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentMSecsSinceEpoch() >= until,
                             int(until - QDateTime::currentMSecsSinceEpoch()) + 10000);
    QCoreApplication::processEvents();
}

} // namespace

Q_DECLARE_METATYPE(Then)
Q_DECLARE_METATYPE(FolderChange)

// Fires at a moment of the wall clock, once, whatever zone the moment is
// given in, and only for the moment armed last.
class TestWallClockTimer : public QObject
{
    Q_OBJECT

private:
    // The child's half of systemZoneFollowsEtc, with a copy of /etc mounted
    // over /etc in a mount namespace of its own.
    void changeZoneInPrivateEtc(const QString &copy)
    {
        // Never touch the real /etc: it must be the copy.
        struct stat etcInfo
        {
        };
        struct stat copyInfo
        {
        };
        QVERIFY(::stat("/etc", &etcInfo) == 0 && ::stat(QFile::encodeName(copy).constData(), &copyInfo) == 0);
        QVERIFY2(etcInfo.st_dev == copyInfo.st_dev && etcInfo.st_ino == copyInfo.st_ino, "/etc is not the copy");

        const QByteArray next =
            QTimeZone::systemTimeZoneId() == "Europe/Amsterdam" ? "America/New_York" : "Europe/Amsterdam";
        const QString zoneFile = QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(next);
        if (!QFile::exists(zoneFile))
            QSKIP("no time-zone data");
        // Local time used once before the change, as in a program that has run
        // for a while: the C library reads the zone at its first use only.
        const time_t before = ::time(nullptr);
        struct tm used
        {
        };
        QVERIFY(::localtime_r(&before, &used));
        QVERIFY(QDateTime::currentDateTime().isValid());

        WallClockTimer timer;
        QSignalSpy changed(&timer, &WallClockTimer::timeZoneChanged);
        // As timedatectl does: a new link renamed over the old one.
        QVERIFY(makeLink(zoneFile, QStringLiteral("/etc/localtime.new")));
        QVERIFY(::rename("/etc/localtime.new", "/etc/localtime") == 0);
        QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, 5000);

        // The C library first, before Qt's local time would refresh it.
        const time_t now = ::time(nullptr);
        struct tm local
        {
        };
        QVERIFY(::localtime_r(&now, &local));
        const int expected = QTimeZone(next).offsetFromUtc(QDateTime::fromSecsSinceEpoch(now, QTimeZone::utc()));
        QCOMPARE(int(local.tm_gmtoff), expected);
        QCOMPARE(QTimeZone::systemTimeZoneId(), next);
        QCOMPARE(QDateTime::fromSecsSinceEpoch(now).offsetFromUtc(), expected);
    }

private slots:
    void arming_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<Then>("then");
        QTest::addColumn<qint64>("second");
        QTest::addColumn<bool>("fires");
        QTest::addColumn<qint64>("notBefore");

        // Moments in milliseconds from the start of the row.
        QTest::newRow("utc, 300 ms ahead") << "utc" << 300LL << Then::Nothing << 0LL << true << 300LL;
        QTest::newRow("local time, 300 ms ahead") << "local" << 300LL << Then::Nothing << 0LL << true << 300LL;
        QTest::newRow("5 h west of utc, 300 ms ahead") << "-18000" << 300LL << Then::Nothing << 0LL << true << 300LL;
        QTest::newRow("14 h east of utc, 300 ms ahead") << "50400" << 300LL << Then::Nothing << 0LL << true << 300LL;
        QTest::newRow("a minute past") << "utc" << -60000LL << Then::Nothing << 0LL << true << -60000LL;
        // Before 1970, where the epoch's seconds are negative.
        QTest::newRow("in 1950") << "utc" << (-20LL * 365 * 24 * hour - QDateTime::currentMSecsSinceEpoch())
                                 << Then::Nothing << 0LL << true << 0LL;
        QTest::newRow("thirty days ahead") << "utc" << 30 * 24 * hour << Then::Nothing << 0LL << false << 0LL;

        QTest::newRow("stopped before its moment") << "utc" << 300LL << Then::Stop << 0LL << false << 0LL;
        QTest::newRow("stopped with its moment past") << "utc" << -1000LL << Then::Stop << 0LL << false << 0LL;
        QTest::newRow("invalid moment disarms") << "utc" << 300LL << Then::Invalid << 0LL << false << 0LL;

        QTest::newRow("moved later") << "utc" << 300LL << Then::MoveTo << 700LL << true << 700LL;
        QTest::newRow("moved earlier") << "utc" << hour << Then::MoveTo << 300LL << true << 300LL;
        QTest::newRow("past moment moved an hour ahead") << "utc" << -1000LL << Then::MoveTo << hour << false << 0LL;
        QTest::newRow("hour ahead moved to the past") << "utc" << hour << Then::MoveTo << -1000LL << true << 0LL;
    }

    void arming()
    {
        QFETCH(QString, zone);
        QFETCH(qint64, first);
        QFETCH(Then, then);
        QFETCH(qint64, second);
        QFETCH(bool, fires);
        QFETCH(qint64, notBefore);

        WallClockTimer timer;
        QList<qint64> firedAt;
        connect(&timer, &WallClockTimer::due, this,
                [&firedAt] { firedAt.append(QDateTime::currentMSecsSinceEpoch()); });

        const qint64 start = QDateTime::currentMSecsSinceEpoch();
        timer.wakeAt(inZone(start + first, zone));
        if (then == Then::Stop)
            timer.stop();
        else if (then == Then::Invalid)
            timer.wakeAt(QDateTime());
        else if (then == Then::MoveTo)
            timer.wakeAt(inZone(start + second, zone));

        // Nothing fires inside the calls, not even for a moment past.
        QCOMPARE(firedAt.size(), 0);
        const bool armed = then == Then::Nothing || then == Then::MoveTo;
        QCOMPARE(timer.isActive(), armed);

        // Wait past every moment of the row that can come during the test:
        // a timer that fires twice, or for a moment it no longer holds, shows.
        qint64 latest = 0;
        for (const qint64 moment : {first, then == Then::MoveTo ? second : 0})
            if (moment < far)
                latest = std::max(latest, moment);
        waitForWallClock(start + latest + margin);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(firedAt.size(), fires ? 1 : 0);
        if (fires)
            QVERIFY2(firedAt.first() >= start + notBefore,
                     qPrintable(QStringLiteral("fired %1 ms early").arg(start + notBefore - firedAt.first())));
        QCOMPARE(timer.isActive(), armed && !fires);
    }

    // The note plans its next moment when one comes: arming from the slot of
    // due must hold.
    void armedAgainFromItsOwnDue()
    {
        WallClockTimer timer;
        QList<qint64> firedAt;
        qint64 secondMoment = 0;
        connect(&timer, &WallClockTimer::due, this, [&] {
            firedAt.append(QDateTime::currentMSecsSinceEpoch());
            if (firedAt.size() == 1) {
                QVERIFY(!timer.isActive());
                secondMoment = firedAt.first() + 200;
                timer.wakeAt(QDateTime::fromMSecsSinceEpoch(secondMoment, QTimeZone::utc()));
            }
        });
        timer.wakeAt(QDateTime::currentDateTimeUtc().addMSecs(200));

        QTRY_COMPARE_WITH_TIMEOUT(firedAt.size(), 2, 10000);
        QVERIFY(firedAt.at(1) >= secondMoment);
        waitForWallClock(secondMoment + margin);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(firedAt.size(), 2);
        QVERIFY(!timer.isActive());
    }

    void timeZone_data()
    {
        if (!reportsTimeZones)
            QSKIP("this timer does not report time zones");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<FolderChange>("change");
        QTest::addColumn<bool>("reported");

        // The folder holds localtime (a link to zoneA, or with copy a copy of
        // it), timezone, zoneA, zoneB and hosts when each change begins.
        QTest::newRow("localtime link renamed over the old one") << false << FolderChange([](const QDir &etc) {
            return makeLink(QStringLiteral("zoneB"), etc.filePath(QStringLiteral("localtime.new"))) &&
                   renamed(etc, QStringLiteral("localtime.new"), QStringLiteral("localtime"));
        }) << true;
        QTest::newRow("localtime link removed and made again") << false << FolderChange([](const QDir &etc) {
            return QFile::remove(etc.filePath(QStringLiteral("localtime"))) &&
                   makeLink(QStringLiteral("zoneB"), etc.filePath(QStringLiteral("localtime")));
        }) << true;
        QTest::newRow("localtime removed") << false << FolderChange([](const QDir &etc) {
            return QFile::remove(etc.filePath(QStringLiteral("localtime")));
        }) << true;
        QTest::newRow("localtime a copy rewritten in place") << true << FolderChange([](const QDir &etc) {
            return writeFile(etc.filePath(QStringLiteral("localtime")), "TZif zone B");
        }) << true;
        QTest::newRow("timezone rewritten in place") << false << FolderChange([](const QDir &etc) {
            return writeFile(etc.filePath(QStringLiteral("timezone")), "America/New_York\n");
        }) << true;
        QTest::newRow("timezone replaced by rename") << false << FolderChange([](const QDir &etc) {
            return writeFile(etc.filePath(QStringLiteral("timezone.dpkg-new")), "America/New_York\n") &&
                   renamed(etc, QStringLiteral("timezone.dpkg-new"), QStringLiteral("timezone"));
        }) << true;

        QTest::newRow("another file rewritten") << false << FolderChange([](const QDir &etc) {
            return writeFile(etc.filePath(QStringLiteral("hosts")), "127.0.0.1 localhost\n");
        }) << false;
        QTest::newRow("another file replaced by rename") << false << FolderChange([](const QDir &etc) {
            return writeFile(etc.filePath(QStringLiteral("hosts.new")), "127.0.0.1 localhost\n") &&
                   renamed(etc, QStringLiteral("hosts.new"), QStringLiteral("hosts"));
        }) << false;
        QTest::newRow("a file whose name begins like localtime") << false << FolderChange([](const QDir &etc) {
            return writeFile(etc.filePath(QStringLiteral("localtime.old")), "TZif zone A");
        }) << false;
    }

    void timeZone()
    {
        QFETCH(bool, copy);
        QFETCH(FolderChange, change);
        QFETCH(bool, reported);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QDir etc(dir.path());
        QVERIFY(writeFile(etc.filePath(QStringLiteral("zoneA")), "TZif zone A"));
        QVERIFY(writeFile(etc.filePath(QStringLiteral("zoneB")), "TZif zone B"));
        QVERIFY(writeFile(etc.filePath(QStringLiteral("timezone")), "Europe/Amsterdam\n"));
        QVERIFY(writeFile(etc.filePath(QStringLiteral("hosts")), "127.0.0.1 localhost\n"));
        if (copy)
            QVERIFY(QFile::copy(etc.filePath(QStringLiteral("zoneA")), etc.filePath(QStringLiteral("localtime"))));
        else
            QVERIFY(makeLink(QStringLiteral("zoneA"), etc.filePath(QStringLiteral("localtime"))));

        WallClockTimer timer(etc.path());
        QSignalSpy changed(&timer, &WallClockTimer::timeZoneChanged);
        QSignalSpy due(&timer, &WallClockTimer::due);
        QVERIFY(change(etc));

        if (reported) {
            QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, 5000);
        } else {
            waitForWallClock(QDateTime::currentMSecsSinceEpoch() + margin);
            if (QTest::currentTestFailed())
                return;
            QCOMPARE(changed.count(), 0);
            // The watch was alive all along.
            QVERIFY(writeFile(etc.filePath(QStringLiteral("timezone")), "America/New_York\n"));
            QTRY_VERIFY_WITH_TIMEOUT(changed.count() >= 1, 5000);
        }
        QCOMPARE(due.count(), 0);
    }

    // The real /etc, as a tool that changes the system's zone leaves it: the
    // timer reports it, and the C library's and Qt's local time follow. It
    // runs in a child with a private copy of /etc mounted over /etc, so the
    // machine's own zone never changes.
    void systemZoneFollowsEtc()
    {
        if (!reportsTimeZones)
            QSKIP("this timer does not report time zones");
        const QString copyInChild = qEnvironmentVariable("NOTAVO_WALLCLOCK_PRIVATE_ETC");
        if (!copyInChild.isEmpty()) {
            changeZoneInPrivateEtc(copyInChild);
            return;
        }
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (::geteuid() != 0 || unshare.isEmpty())
            QSKIP("mounting a private /etc needs root and unshare");

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString copy = dir.filePath(QStringLiteral("etc"));
        if (QProcess::execute(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("/etc"), copy}) != 0)
            QSKIP("could not copy /etc");

        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("NOTAVO_WALLCLOCK_PRIVATE_ETC"), copy);
        env.remove(QStringLiteral("TZ"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(unshare, {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                              QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("mount --bind \"$1\" /etc && exec \"$2\" systemZoneFollowsEtc"),
                              QStringLiteral("sh"), copy, QCoreApplication::applicationFilePath()});
        const bool finished = child.waitForFinished(30000);
        if (!finished) {
            child.kill();
            child.waitForFinished();
        }
        const QByteArray output = child.readAll();
        QVERIFY2(finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        QVERIFY2(!output.contains("SKIP"), output.constData());
    }
};

QTEST_GUILESS_MAIN(TestWallClockTimer)
#include "tst_wallclocktimer.moc"
