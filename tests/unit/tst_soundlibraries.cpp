// The sound libraries are opened with the first sound, never at start-up.
#include "platform/SoundLibraries.h"
#include "platform/WavDecoder.h"

#include "tst_soundfixtures.h"

#include <QTemporaryDir>
#include <QtTest>

#include <dlfcn.h>

namespace {

bool isLoaded(const char *name)
{
    void *handle = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle); // only drops the reference RTLD_NOLOAD took
    return handle != nullptr;
}

} // namespace

class TestSoundLibraries : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: nothing in this process has asked for a sound yet.
    void notLoadedBeforeFirstSound()
    {
        QVERIFY2(!isLoaded(SoundLibraries::sndFileName), "libsndfile is linked or loaded at start");
        QVERIFY2(!isLoaded(SoundLibraries::pulseSimpleName), "libpulse-simple is linked or loaded at start");
    }

    void firstDecodeLoadsSndFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("tone.wav"));
        QVERIFY(writeFile(path, wavBytes(8000, 1, 16, pcm16(ramp(800)))));

        const std::optional<PcmBuffer> pcm = decodeWav(path);
        QVERIFY(pcm);
        QCOMPARE(pcm->frames(), std::size_t(800));
        QVERIFY(isLoaded(SoundLibraries::sndFileName));
        // Decoding alone leaves the sound server's library out.
        QVERIFY(!isLoaded(SoundLibraries::pulseSimpleName));
    }

    void pulseSimpleResolvesEveryFunction()
    {
        const PulseSimpleApi *pa = SoundLibraries::pulseSimple();
        QVERIFY(pa);
        QVERIFY(isLoaded(SoundLibraries::pulseSimpleName));
        // Same table on every call: loaded once.
        QCOMPARE(SoundLibraries::pulseSimple(), pa);

        pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, 48000, 2};
        QVERIFY(pa->sampleSpecValid(&sampleFormat));
        QCOMPARE(pa->frameSize(&sampleFormat), std::size_t(4));
        QCOMPARE(pa->usecToBytes(10000, &sampleFormat), std::size_t(1920));
    }
};

QTEST_GUILESS_MAIN(TestSoundLibraries)
#include "tst_soundlibraries.moc"
