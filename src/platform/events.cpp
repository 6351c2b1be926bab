/*
 * Hands out one Event at a time, either from SDL's queue and the suspend watch or from a queue
 * filled by hand. The live poll asks the suspend watch first, then pulls SDL events until
 * translate accepts one, so unwanted events vanish without the caller seeing them. Media
 * notifications travel through the same SDL queue under a number registered at run time, which
 * posting and translating share.
 */
#include "platform/events.h"

#include "platform/sleep_watch.h"

#include <SDL2/SDL.h>

namespace platform {

namespace {

// Registered once per process: SDL hands out user event numbers from a global pool.
Uint32 media_event_type()
{
    // The function-local static makes the registration happen once, even when several threads make
    // the first call together.
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

bool translate(const SDL_Event& in, Event& out)
{
    switch (in.type) {
    case SDL_KEYDOWN: out = {Event::Type::KeyDown, in.key.windowID}; return true;
    case SDL_MOUSEBUTTONDOWN: out = {Event::Type::MouseButton, in.button.windowID}; return true;
    case SDL_MOUSEMOTION: out = {Event::Type::MouseMove, in.motion.windowID, in.motion.x, in.motion.y}; return true;
    case SDL_QUIT:
        // SDL's own quit request (the last window went away); treated as a close.
        out = {Event::Type::WindowClosed, 0};
        return true;
    case SDL_APP_WILLENTERBACKGROUND: out = {Event::Type::Suspend, 0}; return true;
    case SDL_WINDOWEVENT:
        switch (in.window.event) {
        case SDL_WINDOWEVENT_CLOSE: out = {Event::Type::WindowClosed, in.window.windowID}; return true;
        case SDL_WINDOWEVENT_EXPOSED: out = {Event::Type::Expose, in.window.windowID}; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Focus moving between two of our own windows is not a deactivation.
            if (SDL_GetKeyboardFocus() != nullptr) return false;
            out = {Event::Type::Deactivated, in.window.windowID};
            return true;
        default: return false;
        }
    default:
        // The media number is known only at run time, so it cannot be a case label and is tested
        // here.
        if (in.type == media_event_type()) {
            out = {Event::Type::Media, 0, 0, 0, in.user.code};
            return true;
        }
        return false;
    }
}

}  // namespace

SdlEventSource::SdlEventSource() : sleep_(std::make_unique<SleepWatch>()) { (void)media_event_type(); }

SdlEventSource::~SdlEventSource() = default;

bool SdlEventSource::poll(Event& event)
{
    // A pending suspend overtakes whatever SDL has queued.
    if (sleep_->take_suspend()) {
        event = {Event::Type::Suspend, 0};
        return true;
    }
    SDL_Event raw;
    while (SDL_PollEvent(&raw) != 0) {
        if (translate(raw, event)) return true;
    }
    return false;
}

void SdlEventSource::post_media_event(std::int32_t code)
{
    SDL_Event raw{};
    raw.type = media_event_type();
    raw.user.code = code;
    SDL_PushEvent(&raw);
}

bool SyntheticEventSource::poll(Event& event)
{
    // On an empty queue `event` keeps its old content.
    if (queue_.empty()) return false;
    event = queue_.front();
    queue_.pop_front();
    return true;
}

}  // namespace platform
