// vlx/player.h: plays a document headless, frame by frame, as the saver would.
//
// A headless device of the requested size, one scene record on it, and a clock that starts at
// 0 and steps by 1/fps; the frame for time T is the one drawn at T after every step before it.
// The steps before a requested time advance the scene without drawing it: the slide show, its
// layers' cameras and its objects keep their state in their advance, not in what they draw, so
// a late time costs the advances only. Every drawn frame is presented, as in the saver, so
// the graphics driver finishes and frees each frame's work instead of piling it up.
// Depends on app/scene_record.h, gfx. Single-threaded.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "app/scene_record.h"
#include "gfx/device.h"

namespace vlx {

class Player {
public:
    // Throws std::runtime_error when the device cannot be made or the document not loaded.
    // `name` is how messages name the document (see document_name()); `sources`: what the
    // document's module keys resolve against (null: the program's own).
    Player(std::span<const std::byte> document, const std::string& name, std::uint32_t width, std::uint32_t height,
           std::int32_t picture_position, std::shared_ptr<resources::ResourceSources> sources = nullptr);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Advances through every step from the current time up to `time` and draws the frame at
    // exactly `time`. `progress` (when given) hears the show time reached, once per step.
    void play_to(double time, double fps, const std::function<void(double)>& progress = {});
    // One frame drawn and presented at `time`.
    void frame(double time);
    [[nodiscard]] gfx::PixelImage read_frame();

    [[nodiscard]] gfx::Device& device() { return *device_; }
    [[nodiscard]] app::SceneRecord& record() { return record_; }

private:
    std::unique_ptr<gfx::Device> device_;
    app::SceneRecord record_;
    long step_ = 0;          // steps of the fixed clock taken so far
    double last_time_ = -1;  // time of the last frame drawn or step advanced
};

}  // namespace vlx
