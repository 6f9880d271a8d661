// A libpulse-simple without pa_simple_read still plays: only the tests record.
#include "platform/SoundLibraries.h"

#include <QtTest>

#include <dlfcn.h>

class TestPulseWithoutRead : public QObject
{
    Q_OBJECT

private slots:
    void loadsALibraryWithoutRecording()
    {
        // Loaded first under its soname, the library stands in for the real
        // one when the program asks for libpulse-simple.so.0.
        void *fake = dlopen(NOTAVO_PULSE_WITHOUT_READ, RTLD_NOW | RTLD_GLOBAL);
        QVERIFY2(fake, dlerror());

        const PulseSimpleApi *pa = SoundLibraries::pulseSimple();
        QVERIFY2(pa, "a library without pa_simple_read leaves the note silent");
        pa_sample_spec sampleFormat{PA_SAMPLE_S16NE, 48000, 2};
        QCOMPARE(pa->frameSize(&sampleFormat), std::size_t(7)); // the stand-in, not the real library
        QVERIFY(pa->simpleNew && pa->write && pa->drain && pa->flush && pa->getLatency && pa->free);
        QVERIFY(!pa->read);
    }
};

QTEST_GUILESS_MAIN(TestPulseWithoutRead)
#include "tst_pulsewithoutread.moc"
