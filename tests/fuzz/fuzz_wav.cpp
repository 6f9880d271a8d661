// Feeds arbitrary bytes to the sound decoder as a file, the way a .wav beside
// the program reaches it. Besides the sanitizers it checks what the player
// relies on for any input: a decoded sound has a rate and channel count
// inside the limits, whole frames only, and no more samples than allowed.
#include "FuzzCheck.h"
#include "platform/WavDecoder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString g_path;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    g_path = QDir::temp().filePath(QStringLiteral("notavo-fuzz-%1.wav").arg(QCoreApplication::applicationPid()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(g_path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    const std::optional<PcmBuffer> pcm = decodeWav(g_path);
    QFile::remove(g_path);
    if (!pcm)
        return 0;
    FUZZ_CHECK(pcm->channels >= 1 && pcm->channels <= WavLimits::maxChannels);
    FUZZ_CHECK(pcm->rate >= 1 && pcm->rate <= WavLimits::maxRate);
    FUZZ_CHECK(pcm->samples.size() % std::size_t(pcm->channels) == 0);
    FUZZ_CHECK(pcm->samples.size() <= WavLimits::maxSamples);
    FUZZ_CHECK(pcm->frames() <= std::size_t(pcm->rate) * WavLimits::maxSeconds);
    return 0;
}
