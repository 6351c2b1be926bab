/*
 * Decodes a sound file into memory as interleaved 16-bit stereo, using a GStreamer pipeline that
 * ends in an appsink. The calling thread pulls buffers until the length limit, the end of the file
 * or an error, and only then is the bus asked for a reason. Failures come back as an empty
 * PcmSound, with the text in why if the caller gave one.
 */
#include "audio/pcm_decoder.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace audio {

namespace {

struct GstUnref {
    void operator()(GstElement* element) const
    {
        // GStreamer requires an element to be in the NULL state before its last reference goes.
        gst_element_set_state(element, GST_STATE_NULL);  // joins the streaming threads
        gst_object_unref(element);
    }
};

std::string error_of(GstMessage* message)
{
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    std::string text = error != nullptr ? error->message : "unknown error";
    if (error != nullptr) g_error_free(error);
    return text;
}

}  // namespace

PcmSound decode_pcm(const std::filesystem::path& file, double max_seconds, std::string* why)
{
    auto fail = [why](std::string text) {
        if (why != nullptr) *why = std::move(text);
        return PcmSound{};
    };
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        std::string text = std::string("GStreamer cannot start: ") + (error != nullptr ? error->message : "unknown error");
        if (error != nullptr) g_error_free(error);
        return fail(text);
    }
    // The file's name goes in as a property, never into the pipeline's text.
    std::unique_ptr<GstElement, GstUnref> pipeline(
        gst_parse_launch("filesrc name=source ! decodebin ! audioconvert ! audioresample ! "
                         "audio/x-raw,format=S16LE,layout=interleaved,channels=2,rate=44100 ! appsink name=sink sync=false",
                         &error));
    // gst_parse_launch may set an error and still return a partial pipeline, so the error is
    // tested and not the pointer; the unique_ptr frees whatever was built.
    if (error != nullptr) {
        std::string text = std::string("GStreamer lacks an element for decoding sound: ") + error->message;
        g_error_free(error);
        return fail(text);
    }
    GstElement* source = gst_bin_get_by_name(GST_BIN(pipeline.get()), "source");
    g_object_set(source, "location", file.c_str(), nullptr);
    // gst_bin_get_by_name returns a new reference, which has to be dropped here; the sink's is
    // held until pulling is over.
    gst_object_unref(source);
    GstElement* sink_element = gst_bin_get_by_name(GST_BIN(pipeline.get()), "sink");
    GstAppSink* sink = GST_APP_SINK(sink_element);

    PcmSound sound;
    // Counts single samples, not frames. The cast cuts to whole frames before the channels are
    // multiplied in, so the limit never splits a frame: at 44100 Hz in stereo, 0.5 seconds gives
    // 22050 * 2 = 44100.
    const auto most = static_cast<std::size_t>(max_seconds * pcm_rate) * pcm_channels;
    // Catches only an immediate failure. The state change may go on in the background, and a later
    // error shows up as a null sample below.
    if (gst_element_set_state(pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_object_unref(sink_element);
        return fail("'" + file.string() + "' cannot be opened for decoding");
    }
    std::string problem;
    while (sound.samples.size() < most) {
        GstSample* sample = gst_app_sink_pull_sample(sink);
        if (sample == nullptr) break;  // the end of the file, or an error posted on the bus
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (buffer != nullptr && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            // The last buffer is cut to what still fits under the limit.
            const std::size_t count = std::min(map.size / sizeof(std::int16_t), most - sound.samples.size());
            const std::size_t at = sound.samples.size();
            sound.samples.resize(at + count);
            std::memcpy(sound.samples.data() + at, map.data, count * sizeof(std::int16_t));
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
    }
    GstBus* bus = gst_element_get_bus(pipeline.get());
    // Does not wait: it takes an error already posted, or nothing. The text is used only if no
    // samples came out, so a file that breaks off midway still returns its decoded part.
    if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR); message != nullptr) {
        problem = error_of(message);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    gst_object_unref(sink_element);
    // Drops an incomplete last frame: with two channels, 7 samples become 6.
    sound.samples.resize(sound.samples.size() / pcm_channels * pcm_channels);
    if (sound.samples.empty()) {
        return fail("'" + file.string() + "' holds no sound that can be decoded" + (problem.empty() ? "" : ": " + problem));
    }
    return sound;
}

}  // namespace audio
