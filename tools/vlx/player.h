// vlx/player.h: plays a document headless, frame by frame, as the saver would.
//
// A headless device of the requested size, one scene record on it, and a clock that starts at
// 0 and steps by 1/fps; the frame for time T is the one drawn at T after every step before it.
// Depends on app/scene_record.h, gfx. Single-threaded.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "app/scene_record.h"
#include "gfx/device.h"

namespace vlx {

class Player {
public:
    // Throws std::runtime_error when the device cannot be made or the document not loaded.
    Player(std::span<const std::byte> document, std::uint32_t width, std::uint32_t height, std::int32_t picture_position);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Draws every frame from the current time up to `time`, the last exactly at `time`.
    void play_to(double time, double fps);
    // One frame at `time`.
    void frame(double time);
    [[nodiscard]] gfx::PixelImage read_frame();

    [[nodiscard]] gfx::Device& device() { return *device_; }
    [[nodiscard]] app::SceneRecord& record() { return record_; }

private:
    std::unique_ptr<gfx::Device> device_;
    app::SceneRecord record_;
    long step_ = 0;          // frames drawn on the fixed step so far
    double last_time_ = -1;  // time of the last frame drawn
};

// The document named on the command line, or the embedded one when `path` is empty.
std::vector<std::byte> document_bytes(const std::string& path);

}  // namespace vlx
