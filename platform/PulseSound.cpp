#include "platform/PulseSound.h"

#include "platform/SoundEngine.h"
#include "platform/SoundLibraries.h"

#include <QApplication>
#include <QCoreApplication>

#include <pulse/simple.h>

namespace {

// Short server buffer: a write blocks after about this much is queued, so a
// newer sound is noticed quickly, and a flush has little to throw away.
constexpr pa_usec_t bufferUsec = 100 * 1000;

class PulseStream final : public SoundStream
{
public:
    PulseStream(const PulseSimpleApi &api, pa_simple *stream) : pa(api), s(stream) {}
    ~PulseStream() override { pa.free(s); }

    bool write(const std::int16_t *samples, std::size_t frames) override
    {
        return pa.write(s, samples, frames * frameBytes, nullptr) == 0;
    }
    std::uint64_t latencyUsec() override
    {
        const pa_usec_t latency = pa.getLatency(s, nullptr);
        return latency == pa_usec_t(-1) ? 0 : latency;
    }
    void drain() override { pa.drain(s, nullptr); }
    void flush() override { pa.flush(s, nullptr); }

    std::size_t frameBytes = 0;

private:
    const PulseSimpleApi &pa;
    pa_simple *s;
};

std::unique_ptr<SoundStream> openServerStream(const PcmFormat &format, const std::string &name)
{
    // Loaded here, on the worker, with the first sound; without it the note stays silent.
    const PulseSimpleApi *pa = SoundLibraries::pulseSimple();
    if (!pa)
        return nullptr;

    pa_sample_spec sampleFormat{};
    sampleFormat.format = PA_SAMPLE_S16NE;
    sampleFormat.rate = std::uint32_t(format.rate);
    sampleFormat.channels = std::uint8_t(format.channels);
    if (!pa->sampleSpecValid(&sampleFormat))
        return nullptr;

    pa_buffer_attr attr;
    attr.maxlength = std::uint32_t(-1);
    attr.tlength = std::uint32_t(pa->usecToBytes(bufferUsec, &sampleFormat));
    // Start after one chunk, so a sound shorter than the buffer plays at once.
    attr.prebuf = std::uint32_t(pa->usecToBytes(1000000 / SoundEngine::chunksPerSecond, &sampleFormat));
    attr.minreq = std::uint32_t(-1);
    attr.fragsize = std::uint32_t(-1);

    // Fails at once when no server listens; libpulse never retries by itself here.
    pa_simple *s = pa->simpleNew(nullptr, "Notavo", PA_STREAM_PLAYBACK, nullptr, name.c_str(), &sampleFormat, nullptr,
                                 &attr, nullptr);
    if (!s)
        return nullptr;
    auto stream = std::make_unique<PulseStream>(*pa, s);
    stream->frameBytes = pa->frameSize(&sampleFormat);
    return stream;
}

// The beep goes through the application object, which must not be touched
// once it is being destroyed; the worker may still be finishing then.
std::mutex s_appMutex;
bool s_appAlive = false;

} // namespace

PulseSound &PulseSound::instance()
{
    static PulseSound player;
    return player;
}

PulseSound::~PulseSound()
{
    std::lock_guard<std::mutex> lock(mutex);
    engine.reset();
}

void PulseSound::play(const QString &fileName)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (!engine) {
        engine = std::make_unique<SoundEngine>(SoundEngine::Hooks{serverOpener(), &PulseSound::desktopBeep, {}});
        if (QCoreApplication::instance()) {
            {
                std::lock_guard<std::mutex> appLock(s_appMutex);
                s_appAlive = true;
            }
            // Stop the worker while the application still exists.
            qAddPostRoutine(&PulseSound::shutDownWithApplication);
        }
    }
    engine->play(fileName);
}

SoundStreamOpener PulseSound::serverOpener()
{
    return &openServerStream;
}

void PulseSound::desktopBeep()
{
    std::lock_guard<std::mutex> lock(s_appMutex);
    if (!s_appAlive)
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [] {
            // Only a GUI application has a desktop to beep on.
            if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
                QApplication::beep();
        },
        Qt::QueuedConnection);
}

void PulseSound::shutDownWithApplication()
{
    {
        std::lock_guard<std::mutex> appLock(s_appMutex);
        s_appAlive = false;
    }
    PulseSound &player = instance();
    std::lock_guard<std::mutex> lock(player.mutex);
    player.engine.reset();
}
