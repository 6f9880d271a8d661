#include "platform/WavDecoder.h"

#include "fileio/RegularFile.h"
#include "platform/SoundLibraries.h"

#include <QFile>

#include <algorithm>
#include <memory>

namespace {

struct SndFileCloser
{
    const SndFileApi *sf;
    void operator()(SNDFILE *file) const { sf->close(file); }
};

} // namespace

std::optional<PcmBuffer> decodeWav(const QString &path)
{
    // Only regular files: opening a FIFO or a device would never return.
    const std::unique_ptr<QFile> source = RegularFile::open(path);
    if (!source)
        return std::nullopt;

    // Loaded with the first sound; without it every file counts as undecodable.
    const SndFileApi *sf = SoundLibraries::sndFile();
    if (!sf)
        return std::nullopt;

    // The descriptor stays with source, which outlives the decoder.
    SF_INFO sfInfo{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf->openFd(source->handle(), SFM_READ, &sfInfo, SF_FALSE),
                                                 SndFileCloser{sf});
    if (!file)
        return std::nullopt;
    if (sfInfo.channels < 1 || sfInfo.channels > WavLimits::maxChannels || sfInfo.samplerate < 1 ||
        sfInfo.samplerate > WavLimits::maxRate)
        return std::nullopt;

    const auto maxFrames = std::min<sf_count_t>(sf_count_t(sfInfo.samplerate) * WavLimits::maxSeconds,
                                                sf_count_t(WavLimits::maxSamples / std::size_t(sfInfo.channels)));
    // The header's length is only a hint (libsndfile clamps it to the file's
    // size); the loop below enforces the limit on what is really read.
    if (sfInfo.frames > maxFrames)
        return std::nullopt;

    PcmBuffer pcm;
    pcm.rate = sfInfo.samplerate;
    pcm.channels = sfInfo.channels;
    if (sfInfo.frames > 0)
        pcm.samples.reserve(std::size_t(sfInfo.frames) * std::size_t(pcm.channels));

    const sf_count_t blockFrames = 4096;
    std::vector<std::int16_t> block(std::size_t(blockFrames) * std::size_t(pcm.channels));
    sf_count_t total = 0;
    for (;;) {
        const sf_count_t got = sf->readfShort(file.get(), block.data(), blockFrames);
        if (got <= 0)
            break;
        total += got;
        if (total > maxFrames)
            return std::nullopt;
        pcm.samples.insert(pcm.samples.end(), block.begin(), block.begin() + got * pcm.channels);
    }
    return pcm;
}
