/*
 * Writes the RIFF header and then computes the samples, pushing every number low byte first.
 */
#include "support/wav_bytes.h"

#include <cmath>
#include <cstdint>

namespace test {

std::vector<std::byte> wav_bytes(int milliseconds)
{
    constexpr std::uint32_t rate = 8000;
    // 100 ms gives 800 samples, so data_size is 1600 and the RIFF size 1636; the 36 counts the
    // header bytes after that size field.
    const std::uint32_t samples = rate * static_cast<std::uint32_t>(milliseconds) / 1000;
    const std::uint32_t data_size = samples * 2;
    std::vector<std::byte> out;
    auto put = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFF));
    };
    auto tag = [&out](const char* four) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::byte>(four[i]));
    };
    tag("RIFF");
    put(36 + data_size, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(data_size, 4);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double s = 2000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate);
        // Going through int16_t keeps the two's complement bits of negative samples: -1 is written
        // as 0xFFFF.
        put(static_cast<std::uint32_t>(static_cast<std::int16_t>(s)) & 0xFFFF, 2);
    }
    return out;
}

}  // namespace test
