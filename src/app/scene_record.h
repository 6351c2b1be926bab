// app/scene_record.h: one unit's scene, its own copy of the document on its own device.
//
// What it does: loads a document with the unit's device current (so its pictures become
// textures on that device), prepares the slides and sets the picture position; selects the
// unit's device and resource manager as the current ones; draws a frame (advance the slide
// show to the shell's time, then draw between begin and end of scene); releases and restores
// the device objects around a reset. The saver keeps one record per unit; `vlx render` and
// `vlx bench` keep one for their headless device and drive it the same way.
// What it does not do: play sound (the record only holds its sound list and position for the
// application's playlist), clearing (the layer covers the target).
// Depends on scene (document, slide show, current state), gfx/device.h.
// Threading: the render thread only. render() allocates nothing after the first frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "app/sound_playlist.h"
#include "scene/scene_document.h"

namespace gfx {
class Device;
}

namespace app {

class SceneRecord {
public:
    // Loads and prepares `document` on `device` (selected first), its module keys answered
    // from `sources` (null: the program's own). Throws document::DocumentError when it cannot
    // be read; the record then stays empty.
    void load(gfx::Device& device, std::span<const std::byte> document, std::int32_t picture_position,
              std::shared_ptr<resources::ResourceSources> sources = nullptr);

    [[nodiscard]] bool loaded() const { return doc_.show != nullptr; }

    // Makes `device` and this record's manager the current ones.
    void select(gfx::Device& device) const;

    // One frame at the shell's time (seconds since the loop started).
    void render(gfx::Device& device, float time);
    // The slide show moved to `time` without drawing (the steps before a late frame in
    // `vlx render`); the unit's device and manager must be selected.
    void advance(float time);

    void release_device_objects();
    void restore_device_objects();

    // Says on stderr, as "PROGRAM: picture 'NAME' is not shown: REASON", each picture of the
    // loaded document that could not be made into a texture. Whatever VISTALOOM_VERBOSE says:
    // a user who sees black where a picture should be learns which file to fix.
    void report_picture_problems(std::string_view program) const;

    [[nodiscard]] DS_SlideShow_Light* show() const { return doc_.show.get(); }
    [[nodiscard]] DS_DocResManager* resources() const { return doc_.resources.get(); }

    SoundTracks sound;  // this scene's extracted sound files and the next one to play

private:
    scene::SceneDocument doc_;
};

}  // namespace app
