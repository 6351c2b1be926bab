#include "app/app_settings.h"

#include "platform/settings_store.h"

namespace app {

namespace {

constexpr std::string_view pic_pos_name = "PicPos";
constexpr std::string_view volume_name = "SoundVolume";
constexpr std::string_view mute_name = "MuteSound";

// The stored value when it lies in [low, high], else `fallback`.
std::int32_t read_in_range(const platform::SettingsStore& store, std::string_view key, std::string_view name, std::uint32_t low,
                           std::uint32_t high, std::int32_t fallback)
{
    const auto value = store.read_dword(key, name);
    return value && *value >= low && *value <= high ? static_cast<std::int32_t>(*value) : fallback;
}

}  // namespace

std::int32_t read_picture_position(const platform::SettingsStore& store, std::string_view key)
{
    return read_in_range(store, key, pic_pos_name, picture_stretch, picture_fill, picture_fill);
}

void write_picture_position(platform::SettingsStore& store, std::string_view key, std::int32_t position)
{
    store.write_dword(key, pic_pos_name, static_cast<std::uint32_t>(position));
}

SoundSettings read_sound_settings(const platform::SettingsStore& store, std::string_view key)
{
    SoundSettings sound;
    sound.volume = read_in_range(store, key, volume_name, 0, 100, sound.volume);
    // Any non-zero value mutes, as the sound graph reads it.
    sound.muted = store.read_dword(key, mute_name).value_or(0) != 0;
    return sound;
}

void write_sound_settings(platform::SettingsStore& store, std::string_view key, const SoundSettings& sound)
{
    store.write_dword(key, volume_name, static_cast<std::uint32_t>(sound.volume));
    store.write_dword(key, mute_name, sound.muted ? 1u : 0u);
}

std::int32_t sound_level(const SoundSettings& sound)
{
    if (sound.muted) return -10000;
    // The factor is single precision 0.4 widened to double, and the product is truncated
    // towards zero: 50 gives -2000 exactly, not -2000.00003 rounded away.
    return static_cast<std::int32_t>(static_cast<double>(sound.volume - 100) * 100.0 * static_cast<double>(0.4f));
}

}  // namespace app
