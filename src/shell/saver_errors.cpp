/*
 * Maps a result code to the text shown for it by scanning a constant table from the top, and
 * reports whether the code was found.
 */
#include "shell/saver_errors.h"

namespace shell {

namespace {

struct Entry {
    platform::Result code;
    std::string_view text;
};

constexpr std::string_view unspecified = "There was an unspecified problem with this screen saver.";

// The texts are views of string literals, so an ErrorText stays valid for the whole run. Keep
// codes unique: the scan stops at the first match, and a second entry for a code would not be
// reached.
constexpr Entry table[] = {
    {platform::results::fail, unspecified},
    {ERR_NO_DIRECT3D, "Direct3D 8.0 could not be initialized.  Please install the latest version of DirectX."},
    {ERR_INIT_FAILED, "Could not initialize the screen saver."},
    {ERR_CREATE_DEVICE, "Could not create the Direct3D device."},
    {ERR_NO_COMPATIBLE_DEVICES, "Could not find any compatible Direct3D devices."},
    {ERR_NO_DEVICE_KIND, "No hardware-accelerated Direct3D devices were found."},
    {ERR_NEEDS_HW_FEATURE, "This screen saver requires functionality that is not available on your Direct3D hardware accelerator."},
    {ERR_NEEDS_HW_FEATURE_DESKTOP,
     "This screen saver requires functionality that is not available on your Direct3D hardware "
     "accelerator with the current desktop display settings."},
    {ERR_MEDIA, "Could not load required media."},
    {ERR_RESET, "Could not reset the Direct3D device."},
    {platform::results::out_of_memory, "Not enough memory."},
    {platform::results::out_of_video_memory, "Not enough video memory."},
    {ERR_NO_PREVIEW, "No preview available"},
};

}  // namespace

ErrorText error_text(platform::Result code)
{
    for (const Entry& entry : table) {
        if (entry.code == code) return {entry.text, true};
    }
    // platform::results::fail has the same words but is in the table and returns known as true, so
    // only the flag tells the two cases apart.
    return {unspecified, false};
}

}  // namespace shell
