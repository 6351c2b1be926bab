#include "player.h"

#include <stdexcept>

#include "resources/current.h"

namespace vlx {

Player::Player(std::span<const std::byte> document, const std::string& name, std::uint32_t width, std::uint32_t height,
               std::int32_t picture_position, std::shared_ptr<resources::ResourceSources> sources)
{
    gfx::PresentParameters params;
    params.back_buffer_width = width;
    params.back_buffer_height = height;
    params.back_buffer_format = gfx::Format::X8R8G8B8;
    if (gfx::Device::create_headless(params, device_).failed() || !device_)
        throw std::runtime_error("cannot create a headless graphics device");
    try {
        record_.load(*device_, document, picture_position, std::move(sources));
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot load the document " + name + ": " + e.what());
    }
    record_.report_picture_problems("vlx");
}

Player::~Player()
{
    // The scene goes before its device; neither stays current.
    record_ = app::SceneRecord();
    resources::set_current_device(nullptr);
    resources::set_current_resource_manager(nullptr);
}

void Player::frame(double time)
{
    record_.select(*device_);
    record_.render(*device_, static_cast<float>(time));
    // A headless device cannot be lost; a failed present only means nothing was shown.
    (void)device_->present();
    last_time_ = time;
}

void Player::play_to(double time, double fps, const std::function<void(double)>& progress)
{
    record_.select(*device_);
    for (;;) {
        const double t = static_cast<double>(step_) / fps;
        if (t >= time) break;
        if (t > last_time_) {
            record_.advance(static_cast<float>(t));
            last_time_ = t;
        }
        if (progress) progress(t);
        ++step_;
    }
    frame(time);
}

gfx::PixelImage Player::read_frame()
{
    gfx::PixelImage image;
    (void)device_->read_pixels(nullptr, image);  // the back buffer always reads; an empty image is caught by the writer
    return image;
}

}  // namespace vlx
