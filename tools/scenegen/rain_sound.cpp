/*
 * Makes a loop of rain from a seeded generator and writes it as Ogg Vorbis. The sound is built in
 * a float buffer slightly longer than the loop, whose surplus is blended into the start before
 * conversion to 16 bits. The encoder takes the samples as one buffer through a GStreamer pipeline,
 * and its output is gathered in memory because the page headers are rewritten before anything
 * reaches the disk. Errors are thrown only after the pipeline's objects have been released.
 */
#include "rain_sound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

// GStreamer keeps its type registrations for the life of the process; in sanitizer builds the
// leak checker would report them at exit and fail the build step that runs this generator.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace scenegen {

namespace {

// A small fixed-seed generator: the same rain on every machine.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed) {}
    float uniform()  // [0, 1)
    {
        // Relies on unsigned arithmetic wrapping at 32 bits. Each call advances the state, so
        // adding or reordering draws changes all the sound that follows.
        state_ = state_ * 1664525u + 1013904223u;
        // Drops the low bits, the least random in such a generator. The 24 that remain fit a float
        // exactly, so the result cannot round up to 1.
        return static_cast<float>(state_ >> 8) / 16777216.0f;
    }
    float signed_unit() { return uniform() * 2.0f - 1.0f; }

private:
    std::uint32_t state_;
};

// Ogg pages carry a CRC-32 (polynomial 0x04C11DB7, not reflected, initial value 0).
std::uint32_t ogg_crc(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= static_cast<std::uint32_t>(data[i]) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// oggmux picks a random serial number; give every page the same one so builds match.
void fix_serial_numbers(std::vector<std::uint8_t>& ogg)
{
    constexpr std::uint32_t serial = 0x5241494Eu;  // "RAIN"
    std::size_t at = 0;
    // 27 bytes is the fixed part of a page header. The loop ends at the first position that does
    // not start a page.
    while (at + 27 <= ogg.size() && std::memcmp(&ogg[at], "OggS", 4) == 0) {
        const std::size_t segments = ogg[at + 26];
        if (at + 27 + segments > ogg.size()) break;
        std::size_t body = 0;
        // The table after the header lists the segment lengths, and their sum is the page body.
        // Two segments of 255 and 10 bytes make a page of 27 + 2 + 265 = 294 bytes.
        for (std::size_t s = 0; s < segments; ++s) body += ogg[at + 27 + s];
        const std::size_t size = 27 + segments + body;
        if (at + size > ogg.size()) break;
        // Stored lowest byte first. One number for all pages is right only because the file holds
        // a single stream.
        for (int b = 0; b < 4; ++b) ogg[at + 14 + b] = static_cast<std::uint8_t>(serial >> (8 * b));
        // The checksum covers the whole page with its own field set to zero, so the field is
        // cleared first, and the serial number must already be in place.
        std::memset(&ogg[at + 22], 0, 4);
        const std::uint32_t crc = ogg_crc(&ogg[at], size);
        for (int b = 0; b < 4; ++b) ogg[at + 22 + b] = static_cast<std::uint8_t>(crc >> (8 * b));
        at += size;
    }
}

}  // namespace

std::vector<std::int16_t> synthesise_rain(double seconds)
{
    const auto count = static_cast<std::size_t>(seconds * rain_sample_rate);
    const std::size_t fade = rain_sample_rate / 2;  // cross-fade of the loop's seam
    const std::size_t total = count + fade;
    std::vector<float> mix(total, 0.0f);
    Random random(20261214u);

    // Hiss: white noise through a gentle one-pole low-pass; rumble: a much lower one.
    float hiss = 0.0f, rumble = 0.0f;
    for (std::size_t i = 0; i < total; ++i) {
        const float white = random.signed_unit();
        // Moves 35% of the way to each new noise sample; the rumble moves only 1%, which leaves it
        // much quieter and explains its larger gain. Both start from zero, but the seam's fade
        // begins with no weight on these first samples.
        hiss += 0.35f * (white - hiss);
        rumble += 0.01f * (white - rumble);
        mix[i] = 0.22f * hiss + 1.6f * rumble;
    }
    // Drops: short decaying sine ticks at random times, pitches and loudness.
    const std::size_t drops = static_cast<std::size_t>(seconds * 70.0);
    for (std::size_t d = 0; d < drops; ++d) {
        // Spread over the surplus too, so that drops also fall in the part blended into the start.
        const auto start = static_cast<std::size_t>(random.uniform() * static_cast<float>(total));
        const float pitch = 1400.0f + 3200.0f * random.uniform();
        const float loud = 0.05f + 0.2f * random.uniform() * random.uniform();
        const float decay = 0.002f + 0.004f * random.uniform();  // seconds
        // After six decay times the tick is down to exp(-6), about 0.0025 of its loudness. A decay
        // of 0.004 s gives 529 samples.
        const auto length = static_cast<std::size_t>(decay * 6.0f * rain_sample_rate);
        for (std::size_t k = 0; k < length && start + k < total; ++k) {
            const float t = static_cast<float>(k) / rain_sample_rate;
            mix[start + k] += loud * std::exp(-t / decay) * std::sin(6.2831853f * pitch * t);
        }
    }
    // The tail after `count` fades into the start, so sample count-1 leads into sample 0.
    for (std::size_t i = 0; i < fade; ++i) {
        // At i = 0 only the tail counts, so sample 0 is the one that followed count-1 when the
        // noise was made; the original start has taken over by the end of the fade.
        const float t = static_cast<float>(i) / static_cast<float>(fade);
        mix[i] = mix[i] * t + mix[count + i] * (1.0f - t);
    }
    std::vector<std::int16_t> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Drops may pile up beyond full scale, so the clamp must come before the conversion to 16
        // bits.
        samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f));
    }
    return samples;
}

void write_ogg_vorbis(const std::filesystem::path& path, const std::vector<std::int16_t>& samples)
{
    // Throws, so what GStreamer has handed out must be released before each call.
    auto fail = [&](const std::string& why) { throw std::runtime_error(path.string() + ": " + why); };
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        const std::string why = error != nullptr ? error->message : "GStreamer cannot start";
        if (error != nullptr) g_error_free(error);
        fail(why);
    }
    const std::string description =
        "appsrc name=src format=time caps=audio/x-raw,format=S16LE,layout=interleaved,rate=" + std::to_string(rain_sample_rate) +
        ",channels=1 ! audioconvert ! vorbisenc quality=0.1 ! oggmux ! appsink name=sink sync=false";
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    // gst_parse_launch can return a pipeline and set an error as well, so both are checked and
    // both freed.
    if (pipeline == nullptr || error != nullptr) {
        const std::string why = error != nullptr ? error->message : "no pipeline";
        if (error != nullptr) g_error_free(error);
        if (pipeline != nullptr) gst_object_unref(pipeline);
        fail("cannot encode Ogg Vorbis (gstreamer1.0-plugins-base): " + why);
    }
    GstElement* src = gst_bin_get_by_name(GST_BIN(pipeline), "src");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);

    const std::size_t bytes = samples.size() * sizeof(std::int16_t);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    gst_buffer_fill(buffer, 0, samples.data(), bytes);
    GST_BUFFER_PTS(buffer) = 0;
    GST_BUFFER_DURATION(buffer) = gst_util_uint64_scale(samples.size(), GST_SECOND, rain_sample_rate);
    gst_app_src_push_buffer(GST_APP_SRC(src), buffer);  // takes the buffer
    // Makes the encoder flush its last pages and lets the pull loop below finish.
    gst_app_src_end_of_stream(GST_APP_SRC(src));

    std::vector<std::uint8_t> ogg;
    // Waits for each piece of output and returns null at the end of the stream.
    while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
        GstMapInfo map;
        GstBuffer* out = gst_sample_get_buffer(sample);
        if (gst_buffer_map(out, &map, GST_MAP_READ)) {
            ogg.insert(ogg.end(), map.data, map.data + map.size);
            gst_buffer_unmap(out, &map);
        }
        gst_sample_unref(sample);
    }
    GstBus* bus = gst_element_get_bus(pipeline);
    // Does not wait: null means that no error was posted. The text is copied so that it outlives
    // the message and the clean-up.
    GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    std::string why;
    if (message != nullptr) {
        gst_message_parse_error(message, &error, nullptr);
        why = error != nullptr ? error->message : "encoding failed";
        if (error != nullptr) g_error_free(error);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    // A pipeline has to be back in the NULL state before its last reference is dropped.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(src);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    if (!why.empty()) fail(why);
    if (ogg.empty()) fail("the encoder produced nothing");

    fix_serial_numbers(ogg);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(ogg.data()), static_cast<std::streamsize>(ogg.size()));
    // Also catches a file that could not be opened, as writing to it fails too.
    if (!file) fail("cannot write the file");
}

}  // namespace scenegen
