/*
 * Edits the picture position in a copy that reaches the store only through ok, while sound values
 * are read from and written to the store directly.
 */
#include "app/settings_dialog_model.h"

#include "platform/settings_store.h"

namespace app {

// key_ is declared before picture_position_, so it already holds the moved key when the stored
// position is read with it.
SettingsDialogModel::SettingsDialogModel(platform::SettingsStore& store, std::string key, ShellSettings shell)
    : store_(store), key_(std::move(key)), shell_(std::move(shell)), picture_position_(read_picture_position(store, key_))
{
}

void SettingsDialogModel::set_picture_position(std::int32_t position)
{
    // A value out of range is ignored, not clamped: after 2, a call with 3 leaves 2.
    if (position >= picture_stretch && position <= picture_fill) picture_position_ = position;
}

SoundSettings SettingsDialogModel::sound_settings() const { return read_sound_settings(store_, key_); }

bool SettingsDialogModel::store_sound_settings(const SoundSettings& sound)
{
    write_sound_settings(store_, key_, sound);
    return store_.save();
}

std::string SettingsDialogModel::website_address(const std::string& site) { return site + std::string(website_query); }

bool SettingsDialogModel::ok()
{
    write_picture_position(store_, key_, picture_position_);
    if (shell_.write) shell_.write(store_);
    return store_.save();
}

void SettingsDialogModel::cancel()
{
    if (shell_.read) shell_.read(store_);
}

}  // namespace app
