#pragma once

#include <pulse/simple.h>
#include <sndfile.h>

// The sound libraries are loaded on the first sound, not at program start:
// linking them (with libsndfile's codecs and libpulse's own dependencies)
// costs every start-up several milliseconds for something most starts never
// use. Both calls load once and are safe from any thread; they give nullptr
// when the library or one of the functions playing needs is missing, and
// never unload.

struct SndFileApi
{
    // Opened by descriptor: the file is opened and checked by the program itself.
    decltype(&::sf_open_fd) openFd;
    decltype(&::sf_readf_short) readfShort;
    decltype(&::sf_close) close;
};

struct PulseSimpleApi
{
    decltype(&::pa_simple_new) simpleNew;
    decltype(&::pa_simple_write) write;
    decltype(&::pa_simple_drain) drain;
    decltype(&::pa_simple_flush) flush;
    decltype(&::pa_simple_get_latency) getLatency;
    decltype(&::pa_simple_free) free;
    // Playback never records; the tests listen to what was played with it.
    // Null when the library lacks it: sounds play all the same.
    decltype(&::pa_simple_read) read;
    // From libpulse, which libpulse-simple brings along.
    decltype(&::pa_sample_spec_valid) sampleSpecValid;
    decltype(&::pa_usec_to_bytes) usecToBytes;
    decltype(&::pa_frame_size) frameSize;
};

namespace SoundLibraries {
// File names of the libraries' run-time versions (their sonames).
constexpr const char *sndFileName = "libsndfile.so.1";
constexpr const char *pulseSimpleName = "libpulse-simple.so.0";

const SndFileApi *sndFile();
const PulseSimpleApi *pulseSimple();
} // namespace SoundLibraries
