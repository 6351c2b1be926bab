// platform/message_box.h: a modal message, for the few things the saver says outside its
// saver windows (the settings stand-in, start-up failures in configuration mode).
//
// Depends on SDL2 and platform/status_painter (the same text drawing as the error box, so it
// needs no toolkit and no X core fonts). A small window titled `title` shows the text in a
// white box; Return, Escape, Space, a click or closing the window dismisses it. Without a
// display the message goes to standard error instead.
//
// Threading: main thread only.
#pragma once

#include <string>

namespace platform {

enum class MessageKind { Information, Error };

void show_message_box(const std::string& title, const std::string& text, MessageKind kind);

}  // namespace platform
