// audio/video_encoder.h: frames and sound encoded into a WebM video in memory.
//
// What it does: takes RGBA frames of one size at a fixed rate, and optionally a sound track of
// 16-bit stereo samples (audio/pcm_decoder.h), and encodes them as VP8 video and Vorbis sound
// in a WebM container, through GStreamer's encoders. The container is made streamable (no
// seeking back), so the whole file can be collected in memory and written by the caller in one
// safe write. What it does not do: render, or decide what the frames show (vlx video does).
//
// Depends on GStreamer (core, app; vp8enc and webmmux from plugins-good, vorbisenc from
// plugins-base). Threading: one thread calls the members; GStreamer encodes on threads of its
// own and hands the bytes over through its app sink.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;

namespace audio {

class VideoEncoder {
public:
    // An encoder for `width` x `height` frames at `fps` a second, with a sound track when
    // `with_sound`; null with `why` set when GStreamer lacks an encoder.
    [[nodiscard]] static std::unique_ptr<VideoEncoder> create(std::uint32_t width, std::uint32_t height, int fps, bool with_sound,
                                                              std::string* why = nullptr);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // One frame, rows top to bottom, 4 bytes a pixel (R, G, B, A).
    bool push_frame(std::span<const std::uint8_t> rgba);
    // Interleaved stereo samples at audio::pcm_rate, following those pushed before.
    bool push_sound(std::span<const std::int16_t> samples);
    // Ends both streams and returns the whole file; empty with `why` set on failure.
    [[nodiscard]] std::vector<std::byte> finish(std::string* why = nullptr);

private:
    VideoEncoder() = default;
    void drain(bool wait);

    GstElement* pipeline_ = nullptr;
    GstElement* video_ = nullptr;  // app sources
    GstElement* sound_ = nullptr;
    GstElement* sink_ = nullptr;  // app sink collecting the file
    std::uint32_t width_ = 0, height_ = 0;
    int fps_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t sound_samples_ = 0;  // per channel
    std::vector<std::byte> file_;
};

}  // namespace audio
