// platform/message_box.h: a modal message with an OK button, for the few things the saver
// says outside its windows (the settings stand-in, start-up failures in configuration mode).
//
// Depends on SDL2. Without a display the message goes to standard error instead.
//
// Threading: main thread only.
#pragma once

#include <string>

namespace platform {

enum class MessageKind { Information, Error };

void show_message_box(const std::string& title, const std::string& text, MessageKind kind);

}  // namespace platform
