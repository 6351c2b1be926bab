/*
 * Launches the desktop's handler for a URI through GIO and passes on its error text.
 */
#include "platform/uri_launcher.h"

#include <gio/gio.h>

namespace platform {

bool open_uri(const std::string& uri, std::string* why)
{
    GError* error = nullptr;
    const bool ok = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error) != FALSE;
    // Copied before the error is freed.
    if (!ok && why != nullptr) *why = error != nullptr ? error->message : "no handler";
    if (error != nullptr) g_error_free(error);
    return ok;
}

}  // namespace platform
