#pragma once

#include "platform/Sound.h"

// The real player: decodes with libsndfile and plays through the sound server.
class PulseSound final : public SoundPlayer
{
public:
    static PulseSound &instance();
    void play(const QString &fileName) override;
};
