// scenegen/rain_sound.h: the default scene's sound, a short loop of rain, synthesised.
//
// Filtered noise for the steady hiss, low rumble for distance, and a few hundred single drops
// (short decaying ticks of random pitch), made from a fixed-seed generator; the loop's end is
// cross-faded into its start so it repeats without a seam. Encoded as Ogg Vorbis through
// GStreamer's base plugins (the ones the saver needs to play it), with the stream's serial
// number fixed so the file is the same on every build.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace scenegen {

inline constexpr int rain_sample_rate = 22050;  // Hz, mono

// `seconds` of rain as 16-bit mono samples at rain_sample_rate.
[[nodiscard]] std::vector<std::int16_t> synthesise_rain(double seconds);

// Writes `samples` as an Ogg Vorbis file. Throws std::runtime_error naming the file.
void write_ogg_vorbis(const std::filesystem::path& path, const std::vector<std::int16_t>& samples);

}  // namespace scenegen
