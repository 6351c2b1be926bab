// platform/events.h: the input and window events the saver reacts to, and where they come from.
//
// Depends on SDL2 for the live source and platform/sleep_watch for suspend announcements. The shell reads events through EventSource only,
// so a test can feed a SyntheticEventSource instead of a display. Only the events the saver acts on are reported; everything else SDL
// delivers is consumed and dropped here.
//
// Threading: main thread only. Media notifications may be posted from any thread through
// post_media_event (SDL_PushEvent is thread-safe).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>

namespace platform {

class SleepWatch;

struct Event {
    enum class Type {
        KeyDown,       // any key
        MouseButton,   // any button pressed
        MouseMove,     // pointer moved to (x, y) in the window's client pixels
        Deactivated,   // no window of this program has the input focus any more
        WindowClosed,  // the user or the window manager closed window `window`
        Expose,        // window `window` needs repainting
        Suspend,       // the machine is about to sleep
        Media,         // the sound graph has an event waiting (code in `code`)
    };
    Type type = Type::KeyDown;
    std::uint32_t window = 0;  // SDL window id, 0 when not tied to a window
    int x = 0;                 // MouseMove: client pixels
    int y = 0;
    std::int32_t code = 0;  // Media: event code
};

class EventSource {
public:
    virtual ~EventSource() = default;
    // Takes the next waiting event; false when none is waiting. Never blocks.
    virtual bool poll(Event& event) = 0;
};

// The live queue of SDL (video must be running), plus the system's suspend announcements.
class SdlEventSource final : public EventSource {
public:
    SdlEventSource();
    ~SdlEventSource() override;
    bool poll(Event& event) override;
    // Queues a Media event with `code`; safe from any thread.
    static void post_media_event(std::int32_t code);

private:
    std::unique_ptr<SleepWatch> sleep_;
};

// A queue filled by hand, for tests.
class SyntheticEventSource final : public EventSource {
public:
    void push(const Event& event) { queue_.push_back(event); }
    bool poll(Event& event) override;
    [[nodiscard]] bool empty() const { return queue_.empty(); }

private:
    std::deque<Event> queue_;
};

}  // namespace platform
