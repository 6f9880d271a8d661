#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// The note's sounds, synthesised: short, soft, and faded in and out so they
// never click. 16-bit PCM mono WAV at 22050 Hz.
namespace Sounds {

struct Sound
{
    QString fileName;
    QByteArray wav;
};

QVector<Sound> all();

inline constexpr int SampleRate = 22050;

} // namespace Sounds
