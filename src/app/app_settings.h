// app/app_settings.h: the application's own values in the settings store.
//
// Under the saver's key: "PicPos" (0 stretch, 1 fit, 2 fill; default 2), "SoundVolume"
// (0..100, default 100) and "MuteSound" (non-zero mutes, default 0), 32-bit values. A value that is
// missing, of the wrong form or out of its range reads as its default, so a damaged settings
// file never gives the saver a choice it cannot make. Writes change the store in memory; the
// dialogs save the store on OK.
//
// Depends on platform/settings_store.h. Threading: main thread only.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {
class SettingsStore;
}

namespace app {

inline constexpr std::string_view saver_key = "Software\\Quillmark\\Vistaloom Maker\\Screensaver\\";

inline constexpr std::int32_t picture_stretch = 0;
inline constexpr std::int32_t picture_fit = 1;
inline constexpr std::int32_t picture_fill = 2;

struct SoundSettings {
    std::int32_t volume = 100;  // 0..100
    bool muted = false;

    friend bool operator==(const SoundSettings&, const SoundSettings&) = default;
};

[[nodiscard]] std::int32_t read_picture_position(const platform::SettingsStore& store, std::string_view key);
void write_picture_position(platform::SettingsStore& store, std::string_view key, std::int32_t position);

[[nodiscard]] SoundSettings read_sound_settings(const platform::SettingsStore& store, std::string_view key);
void write_sound_settings(platform::SettingsStore& store, std::string_view key, const SoundSettings& sound);

// The output level for the sound settings, in hundredths of a decibel: -10000 (silent) when
// muted; otherwise (volume - 100) x 40, so 100 is 0 (full), 50 is -2000 and 0 is -4000 (quiet
// but audible: the slider's bottom is soft, Mute is silence).
[[nodiscard]] std::int32_t sound_level(const SoundSettings& sound);

}  // namespace app
