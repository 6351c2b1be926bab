/*
 * Encodes pushed frames and samples into a WebM file held in memory, through a GStreamer pipeline
 * described as text. create builds and starts the pipeline; push_frame and push_sound stamp their
 * data with times counted from frames_ and sound_samples_ and feed the app sources. drain moves
 * finished bytes from the app sink into file_, after each accepted frame without waiting and in
 * finish until the stream ends. finish comes last: it closes the sources and moves file_ out to
 * the caller.
 */
#include "audio/video_encoder.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstring>

#include "audio/pcm_decoder.h"

namespace audio {

namespace {

// Raw frames wait at the source for the encoder, a few at a time; the encoded streams wait for
// the muxer without bound (they are small), so a caller that pushes its picture ahead of its
// sound never stalls the muxer.
constexpr guint64 raw_frames_waiting = 4;

std::string pipeline_text(std::uint32_t width, std::uint32_t height, int fps, bool with_sound)
{
    // The sources block the pushing thread when they are full, which bounds the raw data in
    // memory. The sink has sync=false, so bytes come out as soon as they are made and not at
    // playing speed. A key frame comes at least every 2 * fps frames: at 30 fps, every 60 frames
    // or two seconds.
    std::string text =
        "appsrc name=video format=time block=true caps=video/x-raw,format=RGBA,width=" + std::to_string(width) +
        ",height=" + std::to_string(height) + ",framerate=" + std::to_string(fps) +
        "/1 ! videoconvert ! vp8enc deadline=1 cpu-used=4 target-bitrate=2500000 keyframe-max-dist=" + std::to_string(2 * fps) +
        " ! queue max-size-buffers=0 max-size-bytes=0 max-size-time=0 ! webmmux name=mux streamable=true "
        "! appsink name=sink sync=false";
    if (with_sound) {
        // A second branch in the same text; the closing "mux." links it to the muxer named in the
        // video branch.
        text += " appsrc name=sound format=time block=true caps=audio/x-raw,format=S16LE,layout=interleaved,channels=" +
                std::to_string(pcm_channels) + ",rate=" + std::to_string(pcm_rate) +
                " ! audioconvert ! vorbisenc quality=0.4 ! queue max-size-buffers=0 max-size-bytes=0 max-size-time=0 ! mux.";
    }
    return text;
}

bool push(GstElement* source, const void* bytes, std::size_t size, GstClockTime pts, GstClockTime duration)
{
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, size, nullptr);
    if (buffer == nullptr) return false;
    // The bytes are copied, so the caller may reuse its memory as soon as the push returns.
    gst_buffer_fill(buffer, 0, bytes, size);
    GST_BUFFER_PTS(buffer) = pts;
    GST_BUFFER_DURATION(buffer) = duration;
    return gst_app_src_push_buffer(GST_APP_SRC(source), buffer) == GST_FLOW_OK;  // takes the buffer
}

// Whether an error waits on the bus (left there for finish() to report).
bool has_error(GstBus* bus)
{
    // Looking for an error takes it off the bus, along with messages of other types queued before
    // it, which are dropped.
    GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    if (message == nullptr) return false;
    gst_bus_post(bus, message);  // back on the bus, which takes it
    return true;
}

}  // namespace

std::unique_ptr<VideoEncoder> VideoEncoder::create(std::uint32_t width, std::uint32_t height, int fps, bool with_sound, std::string* why)
{
    auto fail = [why](std::string text) {
        if (why != nullptr) *why = std::move(text);
        return std::unique_ptr<VideoEncoder>();
    };
    if (width == 0 || height == 0 || fps <= 0) return fail("a video needs a size and a frame rate");
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        std::string text = std::string("GStreamer cannot start: ") + (error != nullptr ? error->message : "unknown error");
        if (error != nullptr) g_error_free(error);
        return fail(text);
    }
    GstElement* pipeline = gst_parse_launch(pipeline_text(width, height, fps, with_sound).c_str(), &error);
    if (error != nullptr) {
        std::string text = std::string("GStreamer lacks what a WebM video needs (vp8enc, webmmux, vorbisenc): ") + error->message;
        g_error_free(error);
        // The parser can return a partly built pipeline together with an error, so both are
        // released.
        if (pipeline != nullptr) gst_object_unref(pipeline);
        return fail(text);
    }
    std::unique_ptr<VideoEncoder> encoder(new VideoEncoder());
    encoder->pipeline_ = pipeline;
    // Each lookup by name returns a reference of its own, which the destructor gives back
    // separately from the pipeline's.
    encoder->video_ = gst_bin_get_by_name(GST_BIN(pipeline), "video");
    encoder->sound_ = with_sound ? gst_bin_get_by_name(GST_BIN(pipeline), "sound") : nullptr;
    encoder->sink_ = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    encoder->width_ = width;
    encoder->height_ = height;
    encoder->fps_ = fps;
    // The limit is four raw frames. At 640 x 480 one frame is 1228800 bytes, so the source holds
    // 4915200 before a push blocks. The cast comes first to keep the product in 64 bits.
    g_object_set(encoder->video_, "max-bytes", static_cast<guint64>(width) * height * 4 * raw_frames_waiting, nullptr);
    // Only an outright failure counts, as the start normally completes later, when data flows. On
    // failure the destructor of `encoder` releases the pipeline and its elements.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) return fail("the video encoder does not start");
    return encoder;
}

VideoEncoder::~VideoEncoder()
{
    if (pipeline_ != nullptr) gst_element_set_state(pipeline_, GST_STATE_NULL);  // joins the streaming threads
    for (GstElement* element : {video_, sound_, sink_}) {
        if (element != nullptr) gst_object_unref(element);
    }
    if (pipeline_ != nullptr) gst_object_unref(pipeline_);
}

bool VideoEncoder::push_frame(std::span<const std::uint8_t> rgba)
{
    if (rgba.size() != static_cast<std::size_t>(width_) * height_ * 4) return false;
    // Both times are computed from the frame number, so rounding never adds up and frames meet
    // without gaps. At 30 fps, frame 2 starts at 66666666 ns and frame 3 at 100000000 ns, so frame
    // 2 lasts 33333334 ns and frame 0 33333333 ns.
    const GstClockTime pts = gst_util_uint64_scale(frames_, GST_SECOND, static_cast<guint64>(fps_));
    const GstClockTime next = gst_util_uint64_scale(frames_ + 1, GST_SECOND, static_cast<guint64>(fps_));
    ++frames_;
    const bool pushed = push(video_, rgba.data(), rgba.size(), pts, next - pts);
    // Collects whatever is ready so that encoded data does not gather in the sink; it does not
    // wait for this frame to be encoded.
    drain(false);
    return pushed;
}

bool VideoEncoder::push_sound(std::span<const std::int16_t> samples)
{
    // An empty span is a success when there is a sound track; without a track every call returns
    // false.
    if (sound_ == nullptr || samples.empty()) return sound_ != nullptr;
    // Counts left and right pairs, dropping an odd last value: 5 values give 2 pairs, and 4 values
    // are pushed. The times count pairs too, so 44100 of them last one second.
    const std::uint64_t count = samples.size() / pcm_channels;
    const GstClockTime pts = gst_util_uint64_scale(sound_samples_, GST_SECOND, pcm_rate);
    const GstClockTime end = gst_util_uint64_scale(sound_samples_ + count, GST_SECOND, pcm_rate);
    sound_samples_ += count;
    return push(sound_, samples.data(), count * pcm_channels * sizeof(std::int16_t), pts, end - pts);
}

void VideoEncoder::drain(bool wait)
{
    for (;;) {
        // While waiting, each pull lasts at most 100 ms, so the checks for the end and for an
        // error below run regularly even when no data comes.
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink_), wait ? 100 * GST_MSECOND : 0);
        if (sample == nullptr) {
            // Waiting ends at the end of the stream, or at an error, which stops the stream
            // without ever ending it.
            if (!wait || gst_app_sink_is_eos(GST_APP_SINK(sink_))) return;
            GstBus* bus = gst_element_get_bus(pipeline_);
            // The error goes back on the bus, where finish picks it up as its reason.
            const bool failed = has_error(bus);
            gst_object_unref(bus);
            if (failed) return;
            continue;
        }
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const auto* bytes = reinterpret_cast<const std::byte*>(map.data);
            file_.insert(file_.end(), bytes, bytes + map.size);
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
}

std::vector<std::byte> VideoEncoder::finish(std::string* why)
{
    gst_app_src_end_of_stream(GST_APP_SRC(video_));
    // The muxer ends its output only when each of its inputs has ended, so the sound must be
    // closed too or drain would keep waiting.
    if (sound_ != nullptr) gst_app_src_end_of_stream(GST_APP_SRC(sound_));
    drain(true);  // until the end of the stream, or an error
    std::string problem;
    GstBus* bus = gst_element_get_bus(pipeline_);
    if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR); message != nullptr) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        problem = error != nullptr ? error->message : "unknown error";
        if (error != nullptr) g_error_free(error);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    // An error discards the bytes already collected, so a caller never receives a cut-off file as
    // a result.
    if (!problem.empty() || file_.empty()) {
        if (why != nullptr) *why = problem.empty() ? "the encoder wrote nothing" : "the encoder failed: " + problem;
        return {};
    }
    // The bytes are moved out, not copied, and both sources are closed, so the encoder is spent
    // after this.
    return std::move(file_);
}

}  // namespace audio
