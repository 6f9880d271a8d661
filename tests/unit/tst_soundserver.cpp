// Plays through a real sound server: a private PulseAudio with a null sink,
// started by the test in its own runtime folder, whose monitor is recorded to
// hear what was played. Skipped where the pulseaudio program is not installed.
#include "platform/PulseSound.h"
#include "platform/SoundEngine.h"
#include "platform/SoundLibraries.h"

#include "tst_soundfixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr int recordRate = 8000;

std::vector<std::int16_t> tone(int rate, int channels, double seconds, double hz)
{
    const int frames = int(rate * seconds);
    std::vector<std::int16_t> samples(std::size_t(frames * channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[std::size_t(i * channels + c)] = std::int16_t(12000 * std::sin(2 * M_PI * hz * i / rate));
    return samples;
}

// Records the null sink's monitor on a thread of its own.
class Recorder
{
public:
    bool start(std::chrono::milliseconds length)
    {
        pa = SoundLibraries::pulseSimple();
        if (!pa)
            return false;
        pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, recordRate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = std::uint32_t(-1);
        attr.fragsize = std::uint32_t(pa->usecToBytes(20000, &sampleFormat));
        s = pa->simpleNew(nullptr, "Notavo test", PA_STREAM_RECORD, "notavo_test.monitor", "monitor", &sampleFormat,
                          nullptr, &attr, nullptr);
        if (!s)
            return false;
        // Wait until the capture flows, so the recording misses nothing played afterwards.
        std::vector<std::int16_t> lead(recordRate / 20);
        if (pa->read(s, lead.data(), lead.size() * 2, nullptr) != 0)
            return false;
        samples.resize(std::size_t(recordRate * length.count() / 1000));
        thread = std::thread([this] { ok = pa->read(s, samples.data(), samples.size() * 2, nullptr) == 0; });
        return true;
    }
    std::vector<std::int16_t> finish()
    {
        if (thread.joinable())
            thread.join();
        if (s)
            pa->free(s);
        s = nullptr;
        return ok ? samples : std::vector<std::int16_t>{};
    }
    ~Recorder() { finish(); }

private:
    const PulseSimpleApi *pa = nullptr;
    pa_simple *s = nullptr;
    std::thread thread;
    std::vector<std::int16_t> samples;
    std::atomic<bool> ok{false};
};

// Milliseconds of the recording, in 10 ms blocks, in which something sounds.
int audibleMs(const std::vector<std::int16_t> &samples)
{
    const std::size_t block = recordRate / 100;
    int loud = 0;
    for (std::size_t at = 0; at + block <= samples.size(); at += block) {
        double sum = 0;
        for (std::size_t i = at; i < at + block; ++i)
            sum += double(samples[i]) * samples[i];
        if (std::sqrt(sum / block) > 1000)
            loud += 10;
    }
    return loud;
}

} // namespace

class TestSoundServer : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    QString previousDir;
    QProcess server;

private slots:
    void initTestCase()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty())
            QSKIP("pulseaudio is not installed");
        QVERIFY(dir.isValid());
        previousDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));

        const QString socket = dir.filePath(QStringLiteral("native"));
        // A private server with a null sink; it ends by itself 30 s after its
        // last client should the test die before stopping it.
        server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server.start(program,
                     {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=30"),
                      QStringLiteral("--use-pid-file=false"), QStringLiteral("--system=false"),
                      QStringLiteral("--realtime=false"), QStringLiteral("--high-priority=false"),
                      QStringLiteral("--log-level=error"), QStringLiteral("-L"),
                      QStringLiteral("module-null-sink sink_name=notavo_test"), QStringLiteral("-L"),
                      QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + socket});
        QVERIFY(server.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 10000);
        qputenv("PULSE_SERVER", QFile::encodeName(QStringLiteral("unix:") + socket));
        // The server takes a moment between creating its socket and answering on it.
        QTRY_VERIFY_WITH_TIMEOUT(PulseSound::serverOpener()(PcmFormat{8000, 1}, "probe") != nullptr, 10000);
    }

    void cleanupTestCase()
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            if (!server.waitForFinished(5000))
                server.kill();
            server.waitForFinished(5000);
        }
        if (!previousDir.isEmpty())
            QDir::setCurrent(previousDir);
    }

    void playsTheSoundThroughTheServer_data()
    {
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::newRow("mono 8 kHz") << 8000 << 1;
        QTest::newRow("stereo 44.1 kHz") << 44100 << 2;
        QTest::newRow("6 channels 48 kHz") << 48000 << 6;
    }
    void playsTheSoundThroughTheServer()
    {
        QFETCH(int, rate);
        QFETCH(int, channels);
        QVERIFY(
            writeFile(QStringLiteral("tone.wav"), wavBytes(rate, channels, 16, pcm16(tone(rate, channels, 0.4, 440)))));

        std::atomic<int> beeps{0};
        SoundEngine engine({PulseSound::serverOpener(), [&] { ++beeps; }, {}});
        Recorder recorder;
        QVERIFY(recorder.start(1000ms));
        engine.play(QStringLiteral("tone.wav"));
        QVERIFY(engine.waitUntilIdle(5s));
        const int heard = audibleMs(recorder.finish());
        QCOMPARE(beeps.load(), 0);
        // 400 ms of tone; the bounds are wide because the recording runs in
        // real time on a machine that may be busy.
        QVERIFY2(heard >= 200 && heard <= 1000, qPrintable(QString::number(heard)));
    }

    // The program's own player, through the seam: the first sound connects on
    // the worker, so even it returns at once.
    void programPlayerPlaysThroughTheServer()
    {
        QVERIFY(writeFile(QStringLiteral("program.wav"), wavBytes(22050, 1, 16, pcm16(tone(22050, 1, 0.4, 440)))));
        Recorder recorder;
        QVERIFY(recorder.start(1000ms));
        QElapsedTimer timer;
        timer.start();
        Sound::play(QStringLiteral("program.wav"));
        // Connecting happens on the worker: returning is what matters, the
        // bound only catches a call that waited for the server.
        QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
        const int heard = audibleMs(recorder.finish());
        QVERIFY2(heard >= 200 && heard <= 1000, qPrintable(QString::number(heard)));
    }

    void newSoundCutsOffThePlayingOne()
    {
        QVERIFY(writeFile(QStringLiteral("long.wav"), wavBytes(8000, 1, 16, pcm16(tone(8000, 1, 3.0, 440)))));
        QVERIFY(writeFile(QStringLiteral("quiet.wav"), wavBytes(8000, 1, 16, pcm16(std::vector<std::int16_t>(800)))));

        SoundEngine engine({PulseSound::serverOpener(), {}, {}});
        Recorder recorder;
        QVERIFY(recorder.start(1500ms));
        engine.play(QStringLiteral("long.wav"));
        QTest::qWait(300);
        engine.play(QStringLiteral("quiet.wav"));
        QVERIFY(engine.waitUntilIdle(5s));
        const int heard = audibleMs(recorder.finish());
        // About 300 ms of the long tone, then nothing: not the rest of its 3 s.
        QVERIFY2(heard >= 100 && heard <= 1500, qPrintable(QString::number(heard)));
    }
};

QTEST_GUILESS_MAIN(TestSoundServer)
#include "tst_soundserver.moc"
