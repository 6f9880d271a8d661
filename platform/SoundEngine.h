#pragma once

#include "platform/SoundOutput.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

// Plays one sound at a time on a worker thread of its own: play() only hands
// the request over, a new request cuts off the sound that is playing, a file
// that cannot be decoded gives a beep instead, and with no sound server the
// player stays silent and tries again only after a pause. The worker starts
// with the first sound and sleeps without any wake-up while nothing plays.
class SoundEngine
{
public:
    using Clock = std::chrono::steady_clock;

    struct Hooks
    {
        SoundStreamOpener open;
        // Called on the worker thread; must hand the beep to the interface thread itself.
        std::function<void()> beep;
        // Injectable so the retry pause can be tested without waiting.
        std::function<Clock::time_point()> now;
    };

    // How long a failed connection is remembered before the next sound tries again.
    static constexpr std::chrono::seconds retryAfterFailure{5};
    // Amount written between two checks for a newer sound.
    static constexpr int chunksPerSecond = 50;

    explicit SoundEngine(Hooks hooks);
    // Cuts off the sound and ends the worker; a worker stuck in the sound
    // server is left to the process's end rather than block the exit.
    ~SoundEngine();

    SoundEngine(const SoundEngine &) = delete;
    SoundEngine &operator=(const SoundEngine &) = delete;

    // A name relative to the current directory is resolved here, at the time
    // of the call; when no such file is there, the program's folder is tried.
    // Never blocks on the file or on the sound server.
    void play(const QString &fileName);

    // True once no sound is waiting or playing; false if the timeout passed first.
    bool waitUntilIdle(std::chrono::milliseconds timeout);

private:
    struct Shared;
    static void run(const std::shared_ptr<Shared> &d);
    static void playOne(Shared &d, const QString &path, const QString &fallback, const std::string &name,
                        quint64 generation);

    std::shared_ptr<Shared> d;
    std::thread worker;
};
