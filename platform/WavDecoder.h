#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Decoded sound: interleaved signed 16-bit samples at the file's own rate and
// channel count.
struct PcmBuffer
{
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
};

// A sound file may come from anywhere, so decoding refuses what no short
// notification sound needs rather than let one file fill the memory.
namespace WavLimits {
constexpr int maxChannels = 8;
constexpr int maxRate = 384000; // the sound server's own upper bound
constexpr int maxSeconds = 30;
constexpr std::size_t maxSamples = std::size_t(16) << 20; // 32 MB of samples
} // namespace WavLimits

// Reads a whole sound file (.wav or any format libsndfile knows). Nothing for
// a missing, unreadable or undecodable file, or one beyond the limits.
std::optional<PcmBuffer> decodeWav(const QString &path);
