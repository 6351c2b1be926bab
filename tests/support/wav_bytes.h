// support/wav_bytes.h: a tiny PCM WAV file in memory, for sound tests.
#pragma once

#include <cstddef>
#include <vector>

namespace test {

// `milliseconds` of a quiet 440 Hz tone, 8 kHz mono 16-bit, as the bytes of a .wav file.
[[nodiscard]] std::vector<std::byte> wav_bytes(int milliseconds);

}  // namespace test
