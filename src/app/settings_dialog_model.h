// app/settings_dialog_model.h: SettingsDialogModel, the rules of the saver's settings dialog.
//
// The dialog offers the picture position ("Stretch", "Fit", "Fill"; the stored one selected,
// "Fill" when none is stored), buttons to the display settings and the sound settings, a
// button that opens the product's web site, and an information text. OK stores the picture
// position and the per-screen choices (including what the display-settings dialog changed)
// in one atomic save; Cancel stores nothing and reads the per-screen choices back, dropping
// what the display-settings dialog changed. The sound dialog stores its own values on its OK.
//
// The shell's per-screen settings are reached through the two functions the model is given,
// so the model can be tested without a shell. No toolkit here: the GTK view
// (app/dialog_views.h) only mirrors it. Threading: main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "app/app_settings.h"

namespace platform {
class SettingsStore;
}

namespace app {

// The query the web-site button adds to the product's address.
inline constexpr std::string_view website_query =
    "?utm_source=screensaver&utm_medium=website&utm_campaign=customer_content&utm_nooverride=1";

class SettingsDialogModel {
public:
    struct ShellSettings {
        // Puts the per-screen choices into the store (not saved yet).
        std::function<void(platform::SettingsStore&)> write;
        // Reads them back from the store into the shell's records.
        std::function<void(const platform::SettingsStore&)> read;
    };

    SettingsDialogModel(platform::SettingsStore& store, std::string key, ShellSettings shell);

    // 0 Stretch, 1 Fit, 2 Fill.
    [[nodiscard]] std::int32_t picture_position() const { return picture_position_; }
    void set_picture_position(std::int32_t position);

    // The sound dialog's starting values, and its OK (stored and saved at once).
    [[nodiscard]] SoundSettings sound_settings() const;
    bool store_sound_settings(const SoundSettings& sound);

    // The address the web-site button opens.
    [[nodiscard]] static std::string website_address(const std::string& site);

    // False when the store could not be written (the choices are then lost, as with any
    // other failure to store).
    bool ok();
    void cancel();

private:
    platform::SettingsStore& store_;
    std::string key_;
    ShellSettings shell_;
    std::int32_t picture_position_;
};

}  // namespace app
