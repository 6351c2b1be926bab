// tests/scene/scene_fixture.h: documents built in memory and played on a headless device.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "app/scene_record.h"
#include "scene/ds_2d_light.h"
#include "params/file_key.h"
#include "stage/ds_abobj.h"
#include "support/headless_device.h"

namespace scene_test {

// A 24-bit BMP file of w x h pixels coloured by colour(x, y) = 0xRRGGBB.
std::vector<std::byte> bmp_picture(std::uint32_t w, std::uint32_t h,
                                   const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& colour);

// A 32-bit top-down TGA file of w x h pixels coloured by colour(x, y) = 0xAARRGGBB.
std::vector<std::byte> tga_picture(std::uint32_t w, std::uint32_t h,
                                   const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& colour);

struct SlideSpec {
    std::vector<std::byte> picture;  // empty: the layer names no known picture
    std::uint32_t fade_in = 1, display = 10, fade_out = 1;
    bool camera = false;
    std::vector<std::shared_ptr<DS_ABObj_Constructor>> objects{};  // descriptions, in document order
    std::shared_ptr<DS_2D_Light> layer{};                          // null: a plain DS_2D_Light; its picture and camera are set here
};

// A picture the objects name by its key.
struct NamedPicture {
    params::FileKey key;
    std::vector<std::byte> bytes;
    std::vector<float> frame_times;  // with several frames: one file per entry of `frames`
    std::vector<std::vector<std::byte>> frames;
};

// A document with these slides (each picture under its own key), the pictures the objects
// name, and no sounds.
std::vector<std::byte> make_document(const std::vector<SlideSpec>& slides, const std::vector<NamedPicture>& pictures = {});

// Plays documents on a headless device of the given size.
class Stage {
public:
    Stage(std::uint32_t width, std::uint32_t height);
    ~Stage();
    void load(std::span<const std::byte> document, std::int32_t picture_position = 2,
              std::shared_ptr<resources::ResourceSources> sources = nullptr);
    // Draws every 1/30 s frame from the last time up to `time`, the last exactly at `time`.
    void play_to(double time);
    gfx::PixelImage frame();
    gfx::Device& device() { return *device_; }
    app::SceneRecord& record() { return record_; }

private:
    std::unique_ptr<gfx::Device> device_;
    app::SceneRecord record_;
    long step_ = 0;
    double last_ = -1;
};

}  // namespace scene_test
