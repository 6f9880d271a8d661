#include "platform/SoundLibraries.h"

#include <dlfcn.h>

#include <cstdio>

namespace {

void *openLibrary(const char *name)
{
    void *handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *error = dlerror();
        std::fprintf(stderr, "notavo: cannot load %s: %s\n", name, error ? error : "unknown error");
    }
    return handle;
}

// Looks up through the handle, so a library's own dependencies are searched
// too; false (and the name on stderr) when it is missing.
template<typename Function> bool resolve(void *handle, const char *symbol, Function &out)
{
    dlerror();
    void *address = dlsym(handle, symbol);
    if (!address) {
        std::fprintf(stderr, "notavo: sound library lacks %s\n", symbol);
        return false;
    }
    out = reinterpret_cast<Function>(address);
    return true;
}

} // namespace

const SndFileApi *SoundLibraries::sndFile()
{
    // A static local: initialised once, by whichever thread comes first.
    static const SndFileApi *api = []() -> const SndFileApi * {
        void *handle = openLibrary(sndFileName);
        if (!handle)
            return nullptr;
        static SndFileApi table{};
        const bool complete = resolve(handle, "sf_open_fd", table.openFd) &&
                              resolve(handle, "sf_readf_short", table.readfShort) &&
                              resolve(handle, "sf_close", table.close);
        // An incomplete library stays loaded: unloading code that may have
        // run its constructors gains nothing.
        return complete ? &table : nullptr;
    }();
    return api;
}

const PulseSimpleApi *SoundLibraries::pulseSimple()
{
    static const PulseSimpleApi *api = []() -> const PulseSimpleApi * {
        void *handle = openLibrary(pulseSimpleName);
        if (!handle)
            return nullptr;
        static PulseSimpleApi table{};
        const bool complete =
            resolve(handle, "pa_simple_new", table.simpleNew) && resolve(handle, "pa_simple_write", table.write) &&
            resolve(handle, "pa_simple_drain", table.drain) && resolve(handle, "pa_simple_flush", table.flush) &&
            resolve(handle, "pa_simple_get_latency", table.getLatency) &&
            resolve(handle, "pa_simple_free", table.free) &&
            resolve(handle, "pa_sample_spec_valid", table.sampleSpecValid) &&
            resolve(handle, "pa_usec_to_bytes", table.usecToBytes) && resolve(handle, "pa_frame_size", table.frameSize);
        // Only the tests record; a library without it still plays.
        table.read = reinterpret_cast<decltype(table.read)>(dlsym(handle, "pa_simple_read"));
        return complete ? &table : nullptr;
    }();
    return api;
}
