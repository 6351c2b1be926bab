#include "player.h"

#include <stdexcept>

#include "stage/current.h"
#include "scene/scene_document.h"
#include "scene_json.h"

namespace vlx {

std::vector<std::byte> document_bytes(const std::string& path)
{
    if (!path.empty()) return read_file_bytes(path);
    const auto embedded = scene::embedded_document();
    if (embedded.empty()) throw std::runtime_error("this program carries no embedded document; name one");
    return {embedded.begin(), embedded.end()};
}

Player::Player(std::span<const std::byte> document, std::uint32_t width, std::uint32_t height, std::int32_t picture_position)
{
    gfx::PresentParameters params;
    params.back_buffer_width = width;
    params.back_buffer_height = height;
    params.back_buffer_format = gfx::Format::X8R8G8B8;
    if (platform::failed(gfx::Device::create_headless(params, device_)) || !device_)
        throw std::runtime_error("cannot create a headless graphics device");
    try {
        record_.load(*device_, document, picture_position);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("cannot load the document: ") + e.what());
    }
}

Player::~Player()
{
    // The scene goes before its device; neither stays current.
    record_ = app::SceneRecord();
    stage::set_current_device(nullptr);
    stage::set_current_resource_manager(nullptr);
}

void Player::frame(double time)
{
    record_.select(*device_);
    record_.render(*device_, static_cast<float>(time));
    last_time_ = time;
}

void Player::play_to(double time, double fps)
{
    for (;;) {
        const double t = static_cast<double>(step_) / fps;
        if (t >= time) break;
        if (t > last_time_) frame(t);
        ++step_;
    }
    if (time > last_time_ || last_time_ < 0) frame(time);
}

gfx::PixelImage Player::read_frame()
{
    gfx::PixelImage image;
    device_->read_pixels(nullptr, image);
    return image;
}

}  // namespace vlx
