// platform/uri_launcher.h: opening an address with the desktop's default handler.
//
// Depends on GIO (g_app_info_launch_default_for_uri): the desktop's own choice of browser,
// started without a shell, so nothing in the address is ever interpreted as a command.
// Threading: main thread.
#pragma once

#include <string>

namespace platform {

// True when a handler was started; otherwise false and, when given, `why` says why.
bool open_uri(const std::string& uri, std::string* why = nullptr);

}  // namespace platform
