// app/sound_dialog_model.h: SoundDialogModel, the rules of the "Sound Settings" dialog.
//
// The dialog has a vertical volume slider (0..100, ticks every 10, loud at the top) and a
// "Mute" check box. It opens with the stored values; the slider's position counts from the
// top, so it is 100 - volume. OK stores volume = 100 - position and the mute state; Cancel
// stores nothing. A running saver picks the values up with its next sound file.
//
// No toolkit here: the GTK view (app/dialog_views.h) only mirrors it. Threading: main thread.
#pragma once

#include <algorithm>
#include <cstdint>

#include "app/app_settings.h"

namespace app {

class SoundDialogModel {
public:
    static constexpr std::int32_t slider_min = 0;
    static constexpr std::int32_t slider_max = 100;
    static constexpr std::int32_t tick_frequency = 10;

    explicit SoundDialogModel(const SoundSettings& stored) : position_(slider_max - std::clamp(stored.volume, 0, 100)), muted_(stored.muted)
    {
    }

    // 0 at the top (loudest) to 100 at the bottom.
    [[nodiscard]] std::int32_t slider_position() const { return position_; }
    void set_slider_position(std::int32_t position) { position_ = std::clamp(position, slider_min, slider_max); }
    [[nodiscard]] bool muted() const { return muted_; }
    void set_muted(bool muted) { muted_ = muted; }

    // What OK stores.
    [[nodiscard]] SoundSettings result() const { return {slider_max - position_, muted_}; }

private:
    std::int32_t position_;
    bool muted_;
};

}  // namespace app
