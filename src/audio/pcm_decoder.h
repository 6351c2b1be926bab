// audio/pcm_decoder.h: a sound file decoded whole into 16-bit stereo samples.
//
// What it does: decodes any file GStreamer can play (Ogg Vorbis, WAV, MP3, ...) into
// interleaved signed 16-bit stereo samples at one fixed rate, for tools that mix a scene's
// sound into something they write (vlx's video preview). Video streams in the file are
// ignored. What it does not do: play anything (audio/sound_graph.h does).
// Files come from documents, so from strangers: a file that does not decode gives an empty
// result and a reason, and decoding stops at `max_seconds` of sound, so a long or lying file
// cannot make the tool grow without bound.
//
// Depends on GStreamer (core, app, and the decoders of plugins-base/good). Threading: any one
// thread; GStreamer decodes on threads of its own and hands the samples over through its
// app sink, which this call drains before it returns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace audio {

inline constexpr int pcm_rate = 44100;  // samples a second, per channel
inline constexpr int pcm_channels = 2;  // interleaved left, right

struct PcmSound {
    std::vector<std::int16_t> samples;  // interleaved; size is a multiple of pcm_channels
    [[nodiscard]] double seconds() const { return static_cast<double>(samples.size()) / (pcm_rate * pcm_channels); }
};

// The decoded sound of `file`, at most `max_seconds` long; empty with `why` set when the file
// cannot be decoded.
[[nodiscard]] PcmSound decode_pcm(const std::filesystem::path& file, double max_seconds, std::string* why = nullptr);

}  // namespace audio
