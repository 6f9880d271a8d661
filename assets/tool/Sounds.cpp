#include "Sounds.h"

#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <vector>

namespace Sounds {

namespace {

constexpr double Pi = 3.14159265358979323846;

using Samples = std::vector<double>;

Samples silence(double seconds)
{
    return Samples(size_t(std::lround(seconds * SampleRate)), 0.0);
}

// A struck tone: a quick raised-cosine onset, then an exponential decay.
// `partials` are (frequency ratio, level) pairs over the fundamental.
void strike(Samples &out, double at, double frequency, double level, double decay,
            std::initializer_list<std::pair<double, double>> partials)
{
    const size_t start = size_t(std::lround(at * SampleRate));
    const double attack = 0.004;
    for (size_t i = start; i < out.size(); ++i) {
        const double t = double(i - start) / SampleRate;
        double env = std::exp(-t / decay);
        if (t < attack)
            env *= 0.5 - 0.5 * std::cos(Pi * t / attack);
        double v = 0;
        for (const auto &[ratio, amount] : partials)
            v += amount * std::sin(2 * Pi * frequency * ratio * t) * (ratio > 1.5 ? std::exp(-t / (decay * 0.4)) : 1.0);
        out[i] += level * env * v;
    }
}

// Brings the last `seconds` smoothly down to silence, ending exactly at 0.
void fadeOut(Samples &s, double seconds)
{
    const size_t n = std::min(s.size(), size_t(std::lround(seconds * SampleRate)));
    for (size_t k = 0; k < n; ++k) {
        const double x = double(k + 1) / double(n); // 1/n .. 1 toward the end
        s[s.size() - n + k] *= 0.5 + 0.5 * std::cos(Pi * x);
    }
    if (!s.empty())
        s.back() = 0.0;
}

QByteArray toWav(const Samples &s)
{
    QByteArray data;
    data.reserve(int(s.size() * 2));
    for (double v : s) {
        const long q = std::lround(std::max(-1.0, std::min(1.0, v)) * 32767.0);
        const qint16 sample = qToLittleEndian<qint16>(qint16(q));
        data.append(reinterpret_cast<const char *>(&sample), 2);
    }
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) {
        const quint32 le = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char *>(&le), 4);
    };
    const auto u16 = [&wav](quint16 v) {
        const quint16 le = qToLittleEndian(v);
        wav.append(reinterpret_cast<const char *>(&le), 2);
    };
    wav += "RIFF";
    u32(quint32(36 + data.size()));
    wav += "WAVEfmt ";
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(SampleRate);
    u32(SampleRate * 2);
    u16(2);
    u16(16);
    wav += "data";
    u32(quint32(data.size()));
    wav += data;
    return wav;
}

// A soft tap for stepping through the messages.
Samples step()
{
    Samples s = silence(0.12);
    strike(s, 0.0, 1174.66, 0.30, 0.030, {{1.0, 1.0}, {2.0, 0.18}});
    fadeOut(s, 0.03);
    return s;
}

// Two notes rising: the editor opens.
Samples editorOpens()
{
    Samples s = silence(0.36);
    strike(s, 0.0, 783.99, 0.24, 0.07, {{1.0, 1.0}, {3.0, 0.10}});
    strike(s, 0.09, 1046.50, 0.24, 0.09, {{1.0, 1.0}, {3.0, 0.10}});
    fadeOut(s, 0.08);
    return s;
}

// A bright three-note arpeggio: the note is back.
Samples restored()
{
    Samples s = silence(0.45);
    strike(s, 0.0, 1046.50, 0.20, 0.09, {{1.0, 1.0}, {2.0, 0.12}});
    strike(s, 0.07, 1318.51, 0.20, 0.09, {{1.0, 1.0}, {2.0, 0.12}});
    strike(s, 0.14, 1567.98, 0.22, 0.12, {{1.0, 1.0}, {2.0, 0.12}});
    fadeOut(s, 0.10);
    return s;
}

// A quiet glassy blip for pointing at a button; each button has its pitch.
Samples blip(double frequency)
{
    Samples s = silence(0.11);
    strike(s, 0.0, frequency, 0.16, 0.028, {{1.0, 1.0}, {2.76, 0.08}});
    fadeOut(s, 0.03);
    return s;
}

// A short breath of air, rising and falling, for the move handle.
Samples swish()
{
    Samples s = silence(0.24);
    // A fixed linear congruential sequence: the same noise on every run.
    std::uint32_t state = 0x2545F491u;
    double low = 0, band = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        state = state * 1664525u + 1013904223u;
        const double noise = double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
        const double t = double(i) / double(s.size());
        // A state-variable filter whose centre sweeps up and back down.
        const double centre = 500.0 + 1400.0 * std::sin(Pi * t);
        const double f = 2.0 * std::sin(Pi * centre / SampleRate);
        low += f * band;
        const double high = noise - low - 0.6 * band;
        band += f * high;
        const double env = std::pow(std::sin(Pi * t), 2.0);
        s[i] = 0.2 * env * band;
    }
    fadeOut(s, 0.02);
    return s;
}

} // namespace

QVector<Sound> all()
{
    return {
        {QStringLiteral("Esalarm.wav"), toWav(step())},        {QStringLiteral("Esmemop.wav"), toWav(editorOpens())},
        {QStringLiteral("newalert.wav"), toWav(restored())},   {QStringLiteral("xOpen.wav"), toWav(blip(659.26))},
        {QStringLiteral("xSelect1.wav"), toWav(blip(880.00))}, {QStringLiteral("xSelect2.wav"), toWav(blip(739.99))},
        {QStringLiteral("wave(kort).wav"), toWav(swish())},
    };
}

} // namespace Sounds
