// audio/sound_graph.h: SoundGraph, the one sound pipeline of a saver process.
//
// What it does: plays one sound file at a time through a GStreamer playbin (audio only: a file
// that also carries pictures never opens a window), at a level in hundredths of a decibel
// (0 loudest, -10000 silent), and reports the end of a file or a file it cannot play as an
// event code that the main loop fetches. The output is the desktop's audio sink; when no
// sound device can be opened (a CI machine, a session without a sound server) it is a fake
// sink that keeps the clock, so files still end on time and the saver runs on in silence.
// What it does not do: choose files, read settings or know about scenes (app/sound_playlist.h).
//
// Threading: every member is called on the main thread. GStreamer decodes on threads of its
// own; the only thing that runs there is the `notify` callback given at creation, called
// once for each event as it is posted (it must be safe to call from any thread: the saver
// posts an SDL event). The event itself waits on the pipeline's bus until fetch_event takes
// it on the main thread, so nothing of the program is touched from GStreamer's threads.
//
// Depends on GStreamer (core and playback plugins).
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

typedef struct _GstElement GstElement;
typedef struct _GstBus GstBus;

namespace audio {

// Event codes, as the main loop receives them.
enum GraphEvent : std::int32_t {
    no_event = -1,
    event_complete = 1,     // the file played to its end
    event_error_abort = 3,  // the file could not be played (error_text() says why)
};

// Silence: the level at which the output is muted.
inline constexpr std::int32_t level_silent = -10000;

struct GraphOptions {
    // The output element's factory name ("fakesink", "pulsesink", ...); empty: the desktop's
    // own (autoaudiosink).
    std::string sink;
    // False only for tests with a fake sink: files are decoded as fast as possible, so they
    // end at once instead of after their duration.
    bool sync = true;
    // Called from any thread whenever an event is waiting; may be empty.
    std::function<void()> notify;
};

class SoundGraph {
public:
    // The graph, or null when GStreamer or its playback element is not available (the
    // caller then has no sound); `why` (when given) then says what was missing.
    [[nodiscard]] static std::unique_ptr<SoundGraph> create(GraphOptions options, std::string* why = nullptr);

    ~SoundGraph();
    SoundGraph(const SoundGraph&) = delete;
    SoundGraph& operator=(const SoundGraph&) = delete;

    // Stops what is playing, drops its pending events and starts `file` from its beginning
    // (the file playing already is rewound).
    // False when the pipeline refused at once; a file that turns out unplayable while it is
    // opened reports event_error_abort instead.
    bool play_file(const std::filesystem::path& file);
    // Stops playback (the pipeline keeps its sink).
    void stop();

    // 0 is full volume, level_silent (or lower) mutes; in between, hundredths of a decibel.
    void set_level(std::int32_t hundredths_db);

    // Takes one waiting event without blocking (or waiting at most `wait`); no_event when none.
    [[nodiscard]] std::int32_t fetch_event(std::chrono::milliseconds wait = std::chrono::milliseconds(0));
    // Why the last event_error_abort happened ("" otherwise).
    [[nodiscard]] const std::string& error_text() const { return error_text_; }

    // The file play_file started last.
    [[nodiscard]] const std::filesystem::path& current_file() const { return current_; }
    // The output in use: the requested sink, or "fakesink" when none could be opened.
    [[nodiscard]] const std::string& sink_name() const { return sink_name_; }
    // The playbin's linear volume and mute (for tests of the level mapping).
    [[nodiscard]] double linear_volume() const;
    [[nodiscard]] bool muted() const;

private:
    SoundGraph() = default;

    GstElement* playbin_ = nullptr;
    GstBus* bus_ = nullptr;
    std::function<void()> notify_;
    std::filesystem::path current_;
    std::string sink_name_;
    std::string error_text_;
};

// The linear amplitude of a level in hundredths of a decibel: 10^(level / 2000); 0 at or
// below level_silent.
[[nodiscard]] double linear_volume_of_level(std::int32_t hundredths_db);

}  // namespace audio
