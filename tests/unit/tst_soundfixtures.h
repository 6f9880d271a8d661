#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <vector>

// Writes a PCM .wav by hand (not through the decoder's own library), so the
// tests check the decoder against the file format itself.
inline QByteArray wavBytes(int rate, int channels, int bits, const QByteArray &data, qint64 claimedDataSize = -1)
{
    auto u32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    auto u16 = [](quint16 v) {
        QByteArray b(2, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    const int blockAlign = channels * bits / 8;
    QByteArray out;
    out += "RIFF" + u32(quint32(36 + data.size())) + "WAVE";
    out += "fmt " + u32(16) + u16(1) + u16(quint16(channels)) + u32(quint32(rate)) + u32(quint32(rate * blockAlign)) +
           u16(quint16(blockAlign)) + u16(quint16(bits));
    out += "data" + u32(quint32(claimedDataSize < 0 ? data.size() : claimedDataSize)) + data;
    return out;
}

inline QByteArray pcm16(const std::vector<std::int16_t> &samples)
{
    QByteArray data(int(samples.size() * 2), '\0');
    for (std::size_t i = 0; i < samples.size(); ++i)
        qToLittleEndian(samples[i], data.data() + 2 * i);
    return data;
}

// A ramp, so that lost, repeated or reordered chunks show.
inline std::vector<std::int16_t> ramp(std::size_t count)
{
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = std::int16_t(int(i % 65536) - 32768);
    return samples;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
