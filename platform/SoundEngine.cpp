#include "platform/SoundEngine.h"

#include "platform/ProgramFolder.h"
#include "platform/WavDecoder.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>

struct SoundEngine::Shared
{
    Hooks hooks;

    std::mutex mutex;
    std::condition_variable wake;    // worker: a request or the end
    std::condition_variable changed; // others: the worker went idle or ended

    struct Request
    {
        QString path;
        QString fallback; // beside the executable, for a name not found in the current folder
        std::string name;
        quint64 generation = 0;
    };
    std::optional<Request> pending;
    bool busy = false;
    bool quit = false;
    bool exited = false;
    // Raised by every new sound and by the end; the worker compares it
    // between chunks to know that its sound has been superseded.
    std::atomic<quint64> generation{0};

    // Worker thread only.
    std::optional<Clock::time_point> retryAt;

    bool superseded(quint64 mine) const { return generation.load() != mine; }
};

SoundEngine::SoundEngine(Hooks hooks) : d(std::make_shared<Shared>())
{
    if (!hooks.now)
        hooks.now = [] { return Clock::now(); };
    if (!hooks.beep)
        hooks.beep = [] {};
    d->hooks = std::move(hooks);
}

SoundEngine::~SoundEngine()
{
    if (!worker.joinable())
        return;
    std::unique_lock<std::mutex> lock(d->mutex);
    d->quit = true;
    d->pending.reset();
    ++d->generation;
    d->wake.notify_all();
    const bool ended = d->changed.wait_for(lock, std::chrono::seconds(1), [this] { return d->exited; });
    lock.unlock();
    // The worker holds its own reference to the shared state, so leaving a
    // stuck one behind is safe.
    if (ended)
        worker.join();
    else
        worker.detach();
}

void SoundEngine::play(const QString &fileName)
{
    Shared::Request request;
    if (!fileName.isEmpty()) {
        const QFileInfo file(fileName);
        request.path = file.absoluteFilePath();
        // Started from a terminal or a launcher, the current folder is
        // seldom the program's, where the sounds are installed.
        if (file.isRelative())
            request.fallback = ProgramFolder::file(fileName);
    }
    request.name = fileName.toStdString();

    std::lock_guard<std::mutex> lock(d->mutex);
    if (d->quit)
        return;
    request.generation = ++d->generation;
    d->pending = std::move(request);
    if (!worker.joinable()) {
        auto shared = d;
        worker = std::thread([shared] { run(shared); });
    }
    d->wake.notify_one();
}

bool SoundEngine::waitUntilIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    return d->changed.wait_for(lock, timeout, [this] { return d->exited || (!d->pending && !d->busy); });
}

void SoundEngine::run(const std::shared_ptr<Shared> &d)
{
    std::unique_lock<std::mutex> lock(d->mutex);
    for (;;) {
        // No timeout: an idle player never wakes up.
        d->wake.wait(lock, [&] { return d->quit || d->pending; });
        if (d->quit)
            break;
        Shared::Request request = std::move(*d->pending);
        d->pending.reset();
        d->busy = true;
        lock.unlock();

        playOne(*d, request.path, request.fallback, request.name, request.generation);

        lock.lock();
        d->busy = false;
        if (!d->pending)
            d->changed.notify_all();
    }
    d->exited = true;
    d->changed.notify_all();
}

void SoundEngine::playOne(Shared &d, const QString &path, const QString &fallback, const std::string &name,
                          quint64 generation)
{
    // The current folder comes first; looked at here, on the worker.
    const bool elsewhere = !fallback.isEmpty() && !QFileInfo::exists(path);
    const std::optional<PcmBuffer> pcm = decodeWav(elsewhere ? fallback : path);
    if (!pcm) {
        d.hooks.beep();
        return;
    }
    if (pcm->frames() == 0 || d.superseded(generation))
        return;

    // No server a moment ago: stay silent rather than knock again for every sound.
    if (d.retryAt && d.hooks.now() < *d.retryAt)
        return;
    std::unique_ptr<SoundStream> stream = d.hooks.open(PcmFormat{pcm->rate, pcm->channels}, name);
    if (!stream) {
        d.retryAt = d.hooks.now() + retryAfterFailure;
        return;
    }
    d.retryAt.reset();

    const std::size_t channels = std::size_t(pcm->channels);
    const std::size_t chunkFrames = std::max<std::size_t>(1, std::size_t(pcm->rate / chunksPerSecond));
    const std::size_t frames = pcm->frames();
    for (std::size_t at = 0; at < frames; at += chunkFrames) {
        if (d.superseded(generation)) {
            stream->flush();
            return;
        }
        if (!stream->write(pcm->samples.data() + at * channels, std::min(chunkFrames, frames - at)))
            return;
    }

    // Let the tail play out, but wake for a newer sound instead of sitting in drain().
    const auto tail = std::chrono::microseconds(stream->latencyUsec()) + std::chrono::milliseconds(20);
    {
        std::unique_lock<std::mutex> lock(d.mutex);
        d.wake.wait_for(lock, tail, [&] { return d.superseded(generation); });
    }
    if (d.superseded(generation))
        stream->flush();
    else
        stream->drain();
}
