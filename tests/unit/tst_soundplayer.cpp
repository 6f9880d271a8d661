/*
 * Tests SoundEngine against an in-memory sound server. openerFor gives the engine an opener that
 * records each stream in a FakeServer, and each FakeStream logs its writes, flush, drain and close
 * in a StreamLog; the test reads that log back under the server's mutex. The engine's beep and
 * clock hooks are replaced by a counter and fakeNow, so beeps and retry pauses are checked without
 * sound or real waiting. FakeServer can hold one write of the first stream until release(), so a
 * test can start a newer sound, or destroy the engine, while a chunk is still in the server. The
 * real PulseSound opener is only ever pointed at a socket where nothing listens.
 */
#include "platform/ProgramFolder.h"
#include "platform/PulseSound.h"
#include "platform/SoundEngine.h"

#include "tst_soundfixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// What one stream received.
struct StreamLog
{
    // The name and format the opener was given for this stream.
    std::string name;
    PcmFormat format;
    // Every sample of every write, in order and interleaved by channel: each write appends frames
    // times channels values.
    std::vector<std::int16_t> samples;
    // Count of write calls; the cut-off tests use it to show that no chunk followed a newer play.
    int writes = 0;
    // A stream cut off by a newer sound or by the engine's end is flushed; one that played to the
    // end is drained instead.
    bool flushed = false;
    bool drained = false;
    // Set by FakeStream's destructor, so it shows that the engine let go of the stream.
    bool closed = false;
};

// A sound server in memory. It can hold a write, the way a full server buffer does.
struct FakeServer
{
    // Guards every field here and every StreamLog, which FakeStream changes from the engine's
    // worker thread while the test thread reads them.
    std::mutex mutex;
    std::condition_variable cv;
    // When false, the opener still counts the attempt in opens but returns no stream.
    bool available = true;
    // Counts every open attempt, failed ones included; streams only holds the ones that succeeded.
    int opens = 0;
    std::vector<std::shared_ptr<StreamLog>> streams;
    // write increments the count before it compares, so the count is at least 1 there and the
    // default 0 never holds a write.
    int holdAtWrite = 0; // the first stream's write with this number blocks until release()
    // Never reset within a test, so once released, a later hold passes at once.
    bool released = false;
    std::chrono::microseconds pace{0}; // each write takes this long, like a server playing in real time

    // Notifies under the lock so a write waiting in cv.wait sees released; cleanup() calls this
    // after every test.
    void release()
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        cv.notify_all();
    }
    int openCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return opens;
    }
    int streamCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(streams.size());
    }
    // Returns -1 before stream i is opened, so a QTRY polling for a count keeps waiting instead of
    // throwing.
    int writesOf(int i)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::size_t(i) < streams.size() ? streams[std::size_t(i)]->writes : -1;
    }
    // Returns a copy taken under the lock, so the test can inspect it while the worker may still
    // write; at() throws if no such stream was opened.
    StreamLog stream(int i)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return *streams.at(std::size_t(i));
    }
};

// A SoundStream that records into its StreamLog and can block in write the way a full server
// buffer does.
class FakeStream final : public SoundStream
{
public:
    FakeStream(std::shared_ptr<FakeServer> server, std::shared_ptr<StreamLog> log, bool first)
        : server(std::move(server)), log(std::move(log)), first(first)
    {
    }
    // The engine closes a stream by destroying it, so closing is observed here.
    ~FakeStream() override
    {
        std::lock_guard<std::mutex> lock(server->mutex);
        log->closed = true;
    }
    // Appends the samples, counts the write, may wait for release(), then sleeps for the server's
    // pace with the mutex unlocked so the test thread can read the log meanwhile.
    bool write(const std::int16_t *samples, std::size_t frames) override
    {
        std::unique_lock<std::mutex> lock(server->mutex);
        log->samples.insert(log->samples.end(), samples, samples + frames * std::size_t(log->format.channels));
        ++log->writes;
        // Only the first stream holds, so in the cut-off tests the newer sound's stream writes
        // freely. cv.wait unlocks the mutex while it waits.
        if (first && log->writes == server->holdAtWrite)
            server->cv.wait(lock, [this] { return server->released; });
        // pace is copied under the lock because the sleep happens after unlocking.
        const auto pace = server->pace;
        lock.unlock();
        std::this_thread::sleep_for(pace);
        return true;
    }
    std::uint64_t latencyUsec() override { return 0; }
    void drain() override
    {
        std::lock_guard<std::mutex> lock(server->mutex);
        log->drained = true;
    }
    void flush() override
    {
        std::lock_guard<std::mutex> lock(server->mutex);
        log->flushed = true;
    }

private:
    std::shared_ptr<FakeServer> server;
    std::shared_ptr<StreamLog> log;
    bool first;
};

// The lambda and each FakeStream share ownership of the server, so a worker left behind after the
// test drops the engine can still write into it.
SoundStreamOpener openerFor(const std::shared_ptr<FakeServer> &server)
{
    return [server](const PcmFormat &format, const std::string &name) -> std::unique_ptr<SoundStream> {
        std::lock_guard<std::mutex> lock(server->mutex);
        ++server->opens;
        if (!server->available)
            return nullptr;
        auto log = std::make_shared<StreamLog>();
        log->name = name;
        log->format = format;
        server->streams.push_back(log);
        // The stream is the first one exactly when the vector has just grown to one element.
        return std::make_unique<FakeStream>(server, log, server->streams.size() == 1);
    };
}

// Context switches of every thread of this process but the calling one.
QMap<QString, QByteArray> wakeUpsOfOtherThreads()
{
    // Keyed by thread id; the value joins the status lines that contain ctxt_switches (both the
    // voluntary and the nonvoluntary count). Two equal maps mean no other thread was scheduled in
    // between.
    QMap<QString, QByteArray> result;
    const QString self = QString::number(gettid());
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The calling thread is left out because the test itself sleeps and is woken between
        // samples.
        if (task == self)
            continue;
        QFile status(QStringLiteral("/proc/self/task/%1/status").arg(task));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.contains("ctxt_switches"))
                result[task] += line.simplified() + ' ';
    }
    return result;
}

} // namespace

class TestSoundPlayer : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString previousDir;
    std::shared_ptr<FakeServer> server;
    // Atomic because the beep hook runs on the engine's worker while the test reads it.
    std::atomic<int> beeps{0};
    // Value-initialised and moved only by advanceClock, so retry pauses depend on the test alone;
    // clockMutex guards it because the clock hook reads it from the worker.
    SoundEngine::Clock::time_point fakeNow;
    std::mutex clockMutex;

    // Hooks are given in the order opener, beep, clock; the beep hook bumps beeps and the clock
    // hook returns fakeNow under clockMutex.
    std::unique_ptr<SoundEngine> makeEngine(SoundStreamOpener opener)
    {
        return std::make_unique<SoundEngine>(SoundEngine::Hooks{std::move(opener), [this] { ++beeps; },
                                                                [this] {
                                                                    std::lock_guard<std::mutex> lock(clockMutex);
                                                                    return fakeNow;
                                                                }});
    }
    void advanceClock(std::chrono::milliseconds by)
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        fakeNow += by;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // Sounds are found through the current directory.
        previousDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        // short.wav is 1000 mono frames at 8000 Hz (1/8 s); stereo.wav is 2205 frames of two
        // channels at 22050 Hz (0.1 s); long.wav is 80000 frames at 8000 Hz (10 s).
        QVERIFY(writeFile(QStringLiteral("short.wav"), wavBytes(8000, 1, 16, pcm16(ramp(1000)))));
        QVERIFY(writeFile(QStringLiteral("stereo.wav"), wavBytes(22050, 2, 16, pcm16(ramp(2 * 2205)))));
        QVERIFY(writeFile(QStringLiteral("long.wav"), wavBytes(8000, 1, 16, pcm16(ramp(8000 * 10)))));
        // A short RIFF and WAVE tag followed by junk, repeated to 320 bytes, so the file is not
        // too small to parse yet is not playable.
        QVERIFY(writeFile(QStringLiteral("garbage.wav"), QByteArray("RIFF....WAVEjunk").repeated(20)));
        // Nothing listens here: the real player must find no server and fail at once.
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + dir.filePath(QStringLiteral("none"))));
    }
    void cleanupTestCase() { QDir::setCurrent(previousDir); }

    void init()
    {
        // A fresh server per test, so holds, pace, availability and counts do not carry over.
        server = std::make_shared<FakeServer>();
        beeps = 0;
    }
    // A failed check must not leave a worker held in a fake write.
    void cleanup() { server->release(); }

    void playsTheWholeFileByRelativeName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("frames");
        QTest::newRow("mono") << QStringLiteral("short.wav") << 8000 << 1 << 1000;
        QTest::newRow("stereo") << QStringLiteral("stereo.wav") << 22050 << 2 << 2205;
    }
    void playsTheWholeFileByRelativeName()
    {
        QFETCH(QString, name);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(int, frames);

        auto engine = makeEngine(openerFor(server));
        engine->play(name);
        QVERIFY(engine->waitUntilIdle(5s));

        QCOMPARE(server->streamCount(), 1);
        const StreamLog log = server->stream(0);
        QCOMPARE(QString::fromStdString(log.name), name);
        QCOMPARE(log.format.rate, rate);
        QCOMPARE(log.format.channels, channels);
        // For stereo the expected count is 2205 frames times 2 channels, giving 4410 samples,
        // which is the same ramp(4410) the file was written from.
        QVERIFY(log.samples == ramp(std::size_t(frames * channels)));
        QVERIFY(log.writes > 1); // written in chunks, so a newer sound is noticed between them
        QVERIFY(log.drained);
        QVERIFY(!log.flushed);
        QVERIFY(log.closed);
        QCOMPARE(beeps.load(), 0);
    }

    // Started from another folder (a terminal, a launcher), the sounds are
    // found beside the program; one in the current folder still comes first.
    void findsTheSoundInTheProgramFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("rate"); // of the file played; 0: a beep
        QTest::newRow("only beside the program") << QStringLiteral("beside.wav") << 11025;
        QTest::newRow("in both folders") << QStringLiteral("short.wav") << 8000;
        QTest::newRow("in neither") << QStringLiteral("nowhere.wav") << 0;
        QTest::newRow("a sub-folder of the program's") << QStringLiteral("sub/deeper.wav") << 16000;
    }
    void findsTheSoundInTheProgramFolder()
    {
        QFETCH(QString, name);
        QFETCH(int, rate);
        QTemporaryDir program;
        QVERIFY(program.isValid());
        QVERIFY(QDir(program.path()).mkpath(QStringLiteral("sub")));
        // Writes 500 mono frames at the given rate; the rate is what tells the test which folder's
        // copy was played.
        const auto put = [&](const QString &file, int fileRate) {
            QFile out(program.filePath(file));
            return out.open(QIODevice::WriteOnly) && out.write(wavBytes(fileRate, 1, 16, pcm16(ramp(500)))) > 0;
        };
        QVERIFY(put(QStringLiteral("beside.wav"), 11025));
        // The current folder's short.wav is 8000 Hz, so an expected 8000 proves the current folder
        // is tried before the program folder.
        QVERIFY(put(QStringLiteral("short.wav"), 22050)); // the current folder's has 8000
        QVERIFY(put(QStringLiteral("sub/deeper.wav"), 16000));
        ProgramFolder::setPath(program.path());
        // Resets the program folder even when a check fails, so later tests do not search this
        // deleted folder.
        const auto restore = qScopeGuard([] { ProgramFolder::setPath(QString()); });

        auto engine = makeEngine(openerFor(server));
        engine->play(name);
        QVERIFY(engine->waitUntilIdle(5s));
        if (rate == 0) {
            QCOMPARE(beeps.load(), 1);
            QCOMPARE(server->streamCount(), 0);
            return;
        }
        QCOMPARE(beeps.load(), 0);
        QCOMPARE(server->streamCount(), 1);
        QCOMPARE(server->stream(0).format.rate, rate);
    }

    void unplayableFileBeepsInstead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << QStringLiteral("absent.wav");
        QTest::newRow("garbage") << QStringLiteral("garbage.wav");
        QTest::newRow("empty name") << QString();
    }
    void unplayableFileBeepsInstead()
    {
        QFETCH(QString, name);
        auto engine = makeEngine(openerFor(server));
        engine->play(name);
        QVERIFY(engine->waitUntilIdle(5s));
        QCOMPARE(beeps.load(), 1);
        // No open attempt at all: the file is judged unplayable before any stream is asked for.
        QCOMPARE(server->openCount(), 0);
    }

    void newSoundCutsOffThePlayingOne()
    {
        server->holdAtWrite = 2; // the long sound is "playing", its second chunk waiting in the server
        auto engine = makeEngine(openerFor(server));
        engine->play(QStringLiteral("long.wav"));
        // Writes reach 2 only once the second chunk is blocked in the fake server, so the newer
        // play below arrives mid-sound.
        QTRY_COMPARE_WITH_TIMEOUT(server->writesOf(0), 2, 5000);

        engine->play(QStringLiteral("short.wav"));
        server->release();
        QVERIFY(engine->waitUntilIdle(5s));

        QCOMPARE(server->streamCount(), 2);
        const StreamLog cut = server->stream(0);
        QCOMPARE(cut.writes, 2); // not one chunk more after the newer sound came
        QVERIFY(cut.flushed);
        QVERIFY(!cut.drained);
        QVERIFY(cut.closed);
        const StreamLog next = server->stream(1);
        QCOMPARE(next.name, std::string("short.wav"));
        QVERIFY(next.samples == ramp(1000));
        QVERIFY(next.drained);
        QCOMPARE(beeps.load(), 0);
    }

    void missingFileCutsOffThePlayingOneAndBeeps()
    {
        server->holdAtWrite = 2;
        auto engine = makeEngine(openerFor(server));
        engine->play(QStringLiteral("long.wav"));
        QTRY_COMPARE_WITH_TIMEOUT(server->writesOf(0), 2, 5000);
        engine->play(QStringLiteral("absent.wav"));
        server->release();
        QVERIFY(engine->waitUntilIdle(5s));
        QVERIFY(server->stream(0).flushed);
        // The missing file opens no stream of its own, yet the held long sound is still flushed.
        QCOMPARE(server->streamCount(), 1);
        QCOMPARE(beeps.load(), 1);
    }

    void noServerIsRememberedForAWhile()
    {
        server->available = false;
        auto engine = makeEngine(openerFor(server));
        engine->play(QStringLiteral("short.wav"));
        QVERIFY(engine->waitUntilIdle(5s));
        QCOMPARE(server->openCount(), 1);

        // Within the pause nobody knocks again, and the player stays silent.
        advanceClock(std::chrono::duration_cast<std::chrono::milliseconds>(SoundEngine::retryAfterFailure) - 1ms);
        engine->play(QStringLiteral("short.wav"));
        QVERIFY(engine->waitUntilIdle(5s));
        QCOMPARE(server->openCount(), 1);
        QCOMPARE(beeps.load(), 0);
        // A missing file still beeps: the beep needs no sound server.
        engine->play(QStringLiteral("absent.wav"));
        QVERIFY(engine->waitUntilIdle(5s));
        QCOMPARE(beeps.load(), 1);

        // After the pause, the server came back.
        {
            std::lock_guard<std::mutex> lock(server->mutex);
            server->available = true;
        }
        // fakeNow now lies exactly retryAfterFailure past the failed open, and that is enough for
        // the engine to try again.
        advanceClock(1ms);
        engine->play(QStringLiteral("short.wav"));
        QVERIFY(engine->waitUntilIdle(5s));
        QCOMPARE(server->openCount(), 2);
        QCOMPARE(server->streamCount(), 1);
        QVERIFY(server->stream(0).drained);
    }

    void endingCutsOffTheSound()
    {
        // With 2 ms per write nothing is held, so only the engine's own stop can end the sound
        // early.
        server->pace = 2ms; // the ten-second sound would take a second to write
        auto engine = makeEngine(openerFor(server));
        engine->play(QStringLiteral("long.wav"));
        QTRY_VERIFY_WITH_TIMEOUT(server->writesOf(0) >= 1, 5000);
        QElapsedTimer timer;
        timer.start();
        // Destroying the engine must stop the sound by flushing, not by playing it out: under 2 s,
        // fewer writes than the whole file, and no drain.
        engine.reset();
        QVERIFY(timer.elapsed() < 2000);
        const StreamLog log = server->stream(0);
        QVERIFY(log.writes < 8000 * 10 / SoundEngine::chunksPerSecond);
        QVERIFY(log.flushed);
        QVERIFY(!log.drained);
        QVERIFY(log.closed);
    }

    // A server that hangs must not hang the program's exit.
    void endingDoesNotWaitForAStuckServer()
    {
        // The very first write blocks until release(), so the engine is destroyed while its worker
        // is stuck in the server.
        server->holdAtWrite = 1;
        auto engine = makeEngine(openerFor(server));
        engine->play(QStringLiteral("long.wav"));
        QTRY_COMPARE_WITH_TIMEOUT(server->writesOf(0), 1, 5000);
        QElapsedTimer timer;
        timer.start();
        engine.reset();
        QVERIFY(timer.elapsed() < 3000);
        // The worker left behind finishes on its own once the server moves.
        server->release();
        // The worker outlives the engine; once released it flushes and closes its stream, which
        // the shared server lets it still record.
        QTRY_VERIFY_WITH_TIMEOUT(server->stream(0).closed, 5000);
        QVERIFY(server->stream(0).flushed);
    }

    // Nothing in the player wakes up while no sound plays.
    void idlePlayerNeverWakes()
    {
        if (!QFileInfo::exists(QStringLiteral("/proc/self/task")))
            QSKIP("needs /proc");
        auto engine = makeEngine(openerFor(server));
        engine->play(QStringLiteral("short.wav"));
        QVERIFY(engine->waitUntilIdle(5s));
        // The worker says it is idle a moment before it sleeps (and a busy
        // machine can stretch that moment): count from when it has gone
        // quiet. A worker that polls never does, at any pace above 50 ms.
        auto before = wakeUpsOfOtherThreads();
        QVERIFY(!before.isEmpty()); // the worker is there
        // Samples the counts 50 ms apart until two samples match and keeps the later one; then 300
        // ms more must change nothing.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&before] {
                std::this_thread::sleep_for(50ms);
                const auto now = wakeUpsOfOtherThreads();
                const bool quiet = now == before;
                before = now;
                return quiet;
            }(),
            5000);
        std::this_thread::sleep_for(300ms);
        QCOMPARE(wakeUpsOfOtherThreads(), before);
    }

    void withoutServerPlayNeverBlocks()
    {
        // The real opener, with PULSE_SERVER set by initTestCase to a socket where nothing
        // listens.
        auto engine = makeEngine(PulseSound::serverOpener());
        QElapsedTimer timer;
        timer.start();
        // 50 plays alternating two files must all return within 2 s, and a missing server causes
        // no beep.
        for (int i = 0; i < 50; ++i)
            engine->play(i % 2 ? QStringLiteral("short.wav") : QStringLiteral("stereo.wav"));
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY(engine->waitUntilIdle(5s));
        QCOMPARE(beeps.load(), 0);
    }

    // The program's own player, through the seam: returns at once and ends cleanly with the process.
    void programPlayerReturnsAtOnce()
    {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < 50; ++i)
            Sound::play(i % 3 ? QStringLiteral("short.wav") : QStringLiteral("absent.wav"));
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }
};

QTEST_MAIN(TestSoundPlayer)
#include "tst_soundplayer.moc"
