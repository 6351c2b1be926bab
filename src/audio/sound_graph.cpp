/*
 * Plays files through one GStreamer playbin that is built once and reused. create sets up the
 * playbin, its sink and the bus handler; play_file then rewinds that pipeline, or stops it, gives
 * it a new uri and starts it again. End and error messages come from GStreamer's threads: the
 * handler calls notify_ and passes them to the bus, where fetch_event turns them into event codes.
 * error_text_ joins the two sides, since fetch_event fills it and play_file clears it before
 * opening a file.
 */
#include "audio/sound_graph.h"

#include <algorithm>
#include <cmath>
#include <gst/gst.h>

namespace audio {

namespace {

// playbin's "flags": audio only (no video, no subtitles, no visualisation).
constexpr int play_flag_audio = 0x2;

// Called on whichever thread posts a message; leaves the message on the bus for fetch_event.
GstBusSyncReply on_bus_message(GstBus*, GstMessage* message, gpointer data)
{
    const auto type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR) {
        // `data` is the address of the graph's own notify_ member, so the graph has to outlive
        // this handler; the destructor removes it.
        const auto& notify = *static_cast<const std::function<void()>*>(data);
        if (notify) notify();
    }
    return GST_BUS_PASS;
}

// The sink to use: the requested (or the desktop's) one if it can open its device, else a
// fake sink that keeps time. Null only when not even the fake sink exists.
GstElement* make_sink(const GraphOptions& options, std::string& name)
{
    const std::string wanted = options.sink.empty() ? "autoaudiosink" : options.sink;
    GstElement* sink = gst_element_factory_make(wanted.c_str(), nullptr);
    if (sink != nullptr) {
        // Takes over the floating reference, so that the sink survives until the caller has handed
        // it to playbin and dropped its own.
        gst_object_ref_sink(sink);
        // A sink opens its device on the way to READY, so this trial shows whether the output
        // works before playbin depends on it. The fake sink has no device to try.
        if (wanted != "fakesink" && gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_SUCCESS) {
            gst_element_set_state(sink, GST_STATE_NULL);
            gst_object_unref(sink);
            sink = nullptr;
        } else {
            // Closed again after the trial: playbin moves the sink through its states itself.
            gst_element_set_state(sink, GST_STATE_NULL);
        }
    }
    name = wanted;
    if (sink == nullptr) {
        sink = gst_element_factory_make("fakesink", nullptr);
        if (sink == nullptr) return nullptr;
        gst_object_ref_sink(sink);
        name = "fakesink";
    }
    // Only the fake sink's clock is switched here; a real output keeps its own setting.
    if (name == "fakesink") g_object_set(sink, "sync", options.sync ? TRUE : FALSE, nullptr);
    return sink;
}

}  // namespace

double linear_volume_of_level(std::int32_t hundredths_db)
{
    if (hundredths_db <= level_silent) return 0.0;
    // Positive levels count as 0, so the result never exceeds 1. For example -2000 (20 dB down)
    // gives 10^-1 = 0.1, and 500 gives 1.0.
    return std::pow(10.0, static_cast<double>(std::min(hundredths_db, 0)) / 2000.0);
}

std::unique_ptr<SoundGraph> SoundGraph::create(GraphOptions options, std::string* why)
{
    GError* error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        if (why != nullptr) *why = std::string("GStreamer cannot start: ") + (error != nullptr ? error->message : "unknown error");
        if (error != nullptr) g_error_free(error);
        return nullptr;
    }
    // From here an early return runs the destructor, which skips a playbin or bus that is still
    // null.
    std::unique_ptr<SoundGraph> graph(new SoundGraph());
    graph->playbin_ = gst_element_factory_make("playbin", nullptr);
    if (graph->playbin_ == nullptr) {
        if (why != nullptr) *why = "GStreamer's playbin element is missing (gstreamer1.0-plugins-base)";
        return nullptr;
    }
    gst_object_ref_sink(graph->playbin_);
    GstElement* sink = make_sink(options, graph->sink_name_);
    if (sink == nullptr) {
        if (why != nullptr) *why = "GStreamer has no audio sink, not even fakesink";
        return nullptr;
    }
    g_object_set(graph->playbin_, "audio-sink", sink, "flags", play_flag_audio, nullptr);
    gst_object_unref(sink);  // playbin holds it
    // Stored before the handler is installed, because the handler reads it through the address
    // passed below.
    graph->notify_ = std::move(options.notify);
    graph->bus_ = gst_element_get_bus(graph->playbin_);
    gst_bus_set_sync_handler(graph->bus_, on_bus_message, &graph->notify_, nullptr);
    return graph;
}

SoundGraph::~SoundGraph()
{
    // This comes first: once the streaming threads have ended, none of them can still be inside
    // the handler while it and notify_ go away.
    if (playbin_ != nullptr) gst_element_set_state(playbin_, GST_STATE_NULL);  // joins the streaming threads
    if (bus_ != nullptr) {
        gst_bus_set_sync_handler(bus_, nullptr, nullptr, nullptr);
        gst_object_unref(bus_);
    }
    if (playbin_ != nullptr) gst_object_unref(playbin_);
}

bool SoundGraph::play_file(const std::filesystem::path& file)
{
    // The same file again (a playlist of one, looping): rewinding the open pipeline is much
    // quicker than building it anew, so the loop's seam stays short.
    if (file == current_ && error_text_.empty()) {
        GstState state = GST_STATE_NULL;
        // With a timeout of 0 this only looks. A file still being opened is not SUCCESS, and a
        // stopped pipeline is not PLAYING; both take the full restart below, as does a refused
        // seek.
        if (gst_element_get_state(playbin_, &state, nullptr, 0) == GST_STATE_CHANGE_SUCCESS && state == GST_STATE_PLAYING &&
            gst_element_seek_simple(playbin_, GST_FORMAT_TIME, static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT),
                                    0)) {
            return true;
        }
    }
    // playbin takes up a new uri when it leaves READY for PAUSED, so the pipeline is brought down
    // before the property changes.
    stop();
    current_ = file;
    error_text_.clear();
    gchar* uri = gst_filename_to_uri(file.c_str(), nullptr);
    if (uri == nullptr) return false;
    g_object_set(playbin_, "uri", uri, nullptr);
    g_free(uri);
    // Opening normally goes on in the background and is not a failure here; a later error arrives
    // through fetch_event.
    return gst_element_set_state(playbin_, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
}

void SoundGraph::stop()
{
    // Done before the flush, so that no streaming thread can post for the old file after the bus
    // is emptied.
    gst_element_set_state(playbin_, GST_STATE_NULL);
    // What the previous file posted no longer concerns anyone.
    gst_bus_set_flushing(bus_, TRUE);
    // Turning flushing on emptied the bus; left on, it would also discard the messages of the next
    // file.
    gst_bus_set_flushing(bus_, FALSE);
}

void SoundGraph::set_level(std::int32_t hundredths_db)
{
    const bool silent = hundredths_db <= level_silent;
    // A silent level sets both properties: mute on and volume 0. Any higher level clears the mute
    // again.
    g_object_set(playbin_, "mute", silent ? TRUE : FALSE, "volume", linear_volume_of_level(hundredths_db), nullptr);
}

double SoundGraph::linear_volume() const
{
    gdouble volume = 0.0;
    g_object_get(playbin_, "volume", &volume, nullptr);
    return volume;
}

bool SoundGraph::muted() const
{
    gboolean mute = FALSE;
    g_object_get(playbin_, "mute", &mute, nullptr);
    return mute != FALSE;
}

std::int32_t SoundGraph::fetch_event(std::chrono::milliseconds wait)
{
    const auto types = static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR);
    // Both calls discard messages of other types that they meet, so state changes and tags do not
    // pile up on the bus.
    GstMessage* message = wait.count() > 0 ? gst_bus_timed_pop_filtered(bus_, static_cast<GstClockTime>(wait.count()) * GST_MSECOND, types)
                                           : gst_bus_pop_filtered(bus_, types);
    if (message == nullptr) return no_event;
    std::int32_t code = event_complete;
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        // Kept until play_file clears it. While it is not empty, play_file builds the pipeline
        // anew even for the same file.
        error_text_ = error != nullptr ? error->message : "unknown error";
        if (error != nullptr) g_error_free(error);
        code = event_error_abort;
    }
    gst_message_unref(message);
    return code;
}

}  // namespace audio
