#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct PcmFormat
{
    int rate = 0;
    int channels = 0;
};

/**
 * One playback stream of interleaved signed 16-bit samples on the sound
 * server. The player uses it from its worker thread only. Destroying the
 * stream closes it and drops whatever is still queued.
 */
class SoundStream
{
public:
    virtual ~SoundStream() = default;
    /// Queues frames; blocks while the server's buffer is full. False on failure.
    virtual bool write(const std::int16_t *samples, std::size_t frames) = 0;
    /// Microseconds until the last queued sample will have been heard.
    virtual std::uint64_t latencyUsec() = 0;
    /// Waits until everything queued has been played.
    virtual void drain() = 0;
    /// Drops everything queued, so a sound that is cut off stops at once.
    virtual void flush() = 0;
};

/// Opens a stream named after the sound, or gives nullptr when no sound server answers.
using SoundStreamOpener = std::function<std::unique_ptr<SoundStream>(const PcmFormat &, const std::string &name)>;
