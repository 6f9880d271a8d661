#pragma once

#include "platform/Sound.h"
#include "platform/SoundOutput.h"

#include <memory>
#include <mutex>

class SoundEngine;

// The real player: decodes with libsndfile and plays through the sound server
// (PulseAudio, or PipeWire's PulseAudio service). Nothing happens at program
// start: the worker thread and the connection come with the first sound.
class PulseSound final : public SoundPlayer
{
public:
    static PulseSound &instance();
    ~PulseSound() override;
    void play(const QString &fileName) override;

    // Opens a playback stream on the user's sound server; nullptr when none answers.
    static SoundStreamOpener serverOpener();
    // The desktop's beep, handed to the interface thread; safe from any thread.
    static void desktopBeep();

private:
    PulseSound() = default;
    static void shutDownWithApplication();

    std::mutex mutex;
    std::unique_ptr<SoundEngine> engine;
};
