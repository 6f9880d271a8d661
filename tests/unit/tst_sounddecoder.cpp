/*
 * Checks decodeWav against WAV files built by hand in one temporary folder, comparing rate,
 * channel count, frame count and the exact 16-bit samples. The accepted rows cover 8- and 16-bit
 * PCM, 1 to 8 channels and up to exactly 30 s. Every rejected path must give an empty optional:
 * missing or empty names, garbage, a cut header, 9 channels, one sample past 30 s, a folder,
 * /dev/zero and FIFOs, whether in place or behind a symlink. Separate tests show that a link to a
 * real sound decodes and that a header's oversized data length yields only the bytes present.
 */
#include "platform/WavDecoder.h"

#include "tst_soundfixtures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using Samples = std::vector<std::int16_t>;
// Lets Samples be used as a QTest data column.
Q_DECLARE_METATYPE(Samples)

class TestSoundDecoder : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    // Aborts the run if a fixture cannot be written fully, so no row tests a half-written file.
    QString fixture(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath(name);
        if (!writeFile(path, bytes))
            qFatal("cannot write fixture %s", qPrintable(path));
        return path;
    }

private slots:
    void decodes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<Samples>("samples");

        // Includes both ends of the 16-bit range.
        const Samples mono{0, 1000, -1000, 32767, -32768};
        QTest::newRow("mono 16-bit 8 kHz") << wavBytes(8000, 1, 16, pcm16(mono)) << 8000 << 1 << mono;

        // 8820 samples over 2 channels make 4410 frames, which is 0.1 s at 44100 Hz.
        const Samples stereo = ramp(2 * 4410);
        QTest::newRow("stereo 16-bit 44.1 kHz, 0.1 s") << wavBytes(44100, 2, 16, pcm16(stereo)) << 44100 << 2 << stereo;

        // 8-bit PCM is unsigned around 128.
        QTest::newRow("mono 8-bit 22.05 kHz")
            << wavBytes(22050, 1, 8, QByteArray("\x80\xff\x00", 3)) << 22050 << 1 << Samples{0, 32512, -32768};

        // Eight samples across eight channels make a single frame.
        const Samples eight{1, 2, 3, 4, 5, 6, 7, 8};
        QTest::newRow("8 channels, the most allowed") << wavBytes(48000, 8, 16, pcm16(eight)) << 48000 << 8 << eight;

        // 30000 mono samples at 1000 Hz make exactly 30 s, the longest accepted; the rejects table
        // uses one sample more.
        const Samples thirtySeconds = ramp(30 * 1000);
        QTest::newRow("exactly 30 s") << wavBytes(1000, 1, 16, pcm16(thirtySeconds)) << 1000 << 1 << thirtySeconds;

        // A data chunk of length zero still decodes, to zero frames, and is not rejected.
        QTest::newRow("header but no samples") << wavBytes(11025, 1, 16, {}) << 11025 << 1 << Samples{};
    }

    void decodes()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(Samples, samples);

        const std::optional<PcmBuffer> pcm = decodeWav(fixture(QStringLiteral("sound.wav"), file));
        QVERIFY(pcm);
        QCOMPARE(pcm->rate, rate);
        QCOMPARE(pcm->channels, channels);
        // Frames are samples divided by channels, so the stereo row expects 8820 / 2 = 4410.
        QCOMPARE(pcm->frames(), samples.size() / std::size_t(channels));
        QVERIFY(pcm->samples == samples);
    }

    void rejects_data()
    {
        QTest::addColumn<QString>("path");

        QTest::newRow("missing file") << dir.filePath(QStringLiteral("absent.wav"));
        QTest::newRow("empty name") << QString();
        QTest::newRow("garbage") << fixture(QStringLiteral("garbage.wav"),
                                            QByteArray("This is not a sound at all.\n").repeated(50));
        QTest::newRow("empty file") << fixture(QStringLiteral("empty.wav"), QByteArray());
        // The first 20 bytes end just after the "fmt " chunk's size field (12 bytes of RIFF header
        // plus 8), so no format fields are present.
        QTest::newRow("truncated header")
            << fixture(QStringLiteral("truncated.wav"), wavBytes(8000, 1, 16, pcm16(ramp(100))).left(20));
        QTest::newRow("9 channels") << fixture(QStringLiteral("nine.wav"), wavBytes(8000, 9, 16, pcm16(ramp(9 * 10))));
        QTest::newRow("longer than 30 s")
            << fixture(QStringLiteral("long.wav"), wavBytes(1000, 1, 16, pcm16(ramp(30 * 1000 + 1))));

        // The fixtures are made while the table is built, so they already exist when rejects runs.
        QDir(dir.path()).mkdir(QStringLiteral("folder.wav"));
        QTest::newRow("a folder") << dir.filePath(QStringLiteral("folder.wav"));

        // A device never ends; a FIFO behind a link blocks like one in place.
        const QByteArray zero = QFile::encodeName(dir.filePath(QStringLiteral("zero.wav")));
        QCOMPARE(::symlink("/dev/zero", zero.constData()), 0);
        QTest::newRow("a symlink to /dev/zero") << QFile::decodeName(zero);
        const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("pipe-behind-link")));
        const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("linked-pipe.wav")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        QCOMPARE(::symlink(fifo.constData(), link.constData()), 0);
        QTest::newRow("a symlink to a FIFO") << QFile::decodeName(link);
    }

    void rejects()
    {
        QFETCH(QString, path);
        QVERIFY(!decodeWav(path));
    }

    // A link to a sound is as good as the sound.
    void decodesThroughASymlink()
    {
        const Samples samples{5, -5, 500};
        const QString target = fixture(QStringLiteral("target.wav"), wavBytes(8000, 1, 16, pcm16(samples)));
        const QString link = dir.filePath(QStringLiteral("link.wav"));
        QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
        const std::optional<PcmBuffer> pcm = decodeWav(link);
        QVERIFY(pcm);
        QVERIFY(pcm->samples == samples);
    }

    // A header may promise far more than the file holds; only what is there is read.
    void headerClaimingGigabytesGivesWhatTheFileHolds()
    {
        const Samples samples = ramp(800);
        // The header claims far more than the 1600 bytes that 800 samples take.
        const QString path =
            fixture(QStringLiteral("liar.wav"), wavBytes(8000, 1, 16, pcm16(samples), qint64(0x7ffffff0)));
        const std::optional<PcmBuffer> pcm = decodeWav(path);
        QVERIFY(pcm);
        QCOMPARE(pcm->frames(), samples.size());
        QVERIFY(pcm->samples == samples);
    }

    // A FIFO named like a sound would block a reader forever.
    void aFifoIsRejectedWithoutBlocking()
    {
        const QString path = dir.filePath(QStringLiteral("pipe.wav"));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // No process opens the FIFO for writing, so a plain blocking open for reading would never
        // return.
        QVERIFY(!decodeWav(path));
    }
};

QTEST_GUILESS_MAIN(TestSoundDecoder)
#include "tst_sounddecoder.moc"
