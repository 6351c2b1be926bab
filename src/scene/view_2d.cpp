/*
 * Works out where picture pixels land on a target and keeps the answer for the drawing that
 * follows. recompute() has to come first; world_for() and apply() then join its matrices with a
 * frame matrix and the camera. The camera and the bar colour survive a recompute, while the rest
 * is derived anew from the sizes and the mode.
 */
#include "scene/view_2d.h"

#include <algorithm>

#include "gfx/device.h"

namespace scene {

// The widths must not be 0; recompute() raises them to at least 1. A 1000 x 1000 picture in a 1920
// x 1080 target has aspect 1 against 0.5625, so it becomes 1080 x 1080 at left 420, top 0.
FittedRect fit_picture(float target_width, float target_height, float picture_width, float picture_height)
{
    FittedRect r;
    const float aspect = picture_height / picture_width;
    if (target_height / target_width < aspect) {
        // The picture is taller than the target: full height, centred across.
        r.width = target_height / aspect;
        r.height = target_height;
        r.left = (target_width - r.width) / 2;
        r.top = 0;
    } else {
        r.width = target_width;
        r.height = target_width * aspect;
        r.left = 0;
        r.top = (target_height - r.height) / 2;
    }
    return r;
}

void View2D::recompute(gfx::Device* device, std::int32_t width, std::int32_t height, std::uint32_t picture_width,
                       std::uint32_t picture_height, std::int32_t mode, bool own_target, std::uint32_t back_buffer_width,
                       std::uint32_t back_buffer_height)
{
    const float w = static_cast<float>(std::max(width, 1));
    const float h = static_cast<float>(std::max(height, 1));
    const float pw = static_cast<float>(std::max(picture_width, 1u));
    const float ph = static_cast<float>(std::max(picture_height, 1u));
    mode_ = mode;
    picture_width_ = pw;
    picture_height_ = ph;
    fitted_ = fit_picture(w, h, pw, ph);
    const FittedRect& f = fitted_;
    // Measured along the axis the picture fills. The exact comparison works because fit_picture()
    // assigns the target width unchanged when the picture spans it.
    picture_per_target_ = f.width != w ? ph / h : pw / w;

    // The bars surround the fitted rectangle; on the screen they are placed in back-buffer
    // pixels, since they are pre-transformed.
    float bw = w, bh = h;
    FittedRect b = f;
    if (!own_target && back_buffer_width != 0 && back_buffer_height != 0) {
        bw = static_cast<float>(back_buffer_width);
        bh = static_cast<float>(back_buffer_height);
        // For a 960 x 540 view on a 1920 x 1080 back buffer both factors are 2, so a left edge of
        // 210 becomes 420.
        b = {f.left * bw / w, f.top * bh / h, f.width * bw / w, f.height * bh / h};
    }
    // The side bars take the full height and the other two only the span between them, so they do
    // not overlap. Bars on an axis without a gap come out empty.
    bars_[0] = stage::make_screen_quad(0, 0, b.left, bh, bar_colour_);
    bars_[1] = stage::make_screen_quad(b.left + b.width, 0, bw, bh, bar_colour_);
    bars_[2] = stage::make_screen_quad(b.left, 0, b.left + b.width, b.top, bar_colour_);
    bars_[3] = stage::make_screen_quad(b.left, b.top + b.height, b.left + b.width, bh, bar_colour_);

    view_ = core::matrix_look_at_lh({0, 0, -1}, {0, 0, 0}, {0, 1, 0});
    projection_ = core::matrix_ortho_off_center_lh(0, w, h, 0, -5000, 5000);
    if (device != nullptr) {
        device->set_transform(gfx::TransformType::World, core::Matrix::identity());
        device->set_transform(gfx::TransformType::View, view_);
        device->set_transform(gfx::TransformType::Projection, projection_);
    }

    target_per_fitted_w_ = w / f.width;
    target_per_fitted_h_ = h / f.height;
    // One factor serves both axes, since the fitted rectangle keeps the picture's aspect.
    const float k = f.width / pw;
    picture_ = core::matrix_scaling(k, k, 1) * core::matrix_translation(f.left, f.top, 0);

    switch (mode) {
    case picture_position::fit: sx_ = sy_ = 1; break;
    // Scales both axes by what closes the gap: a fitted width of 1080 in 1920 gives 1.78, and the
    // height then overflows the target.
    case picture_position::fill: sx_ = sy_ = f.left != 0 ? w / f.width : h / f.height; break;
    default:  // stretch, and the off-screen mode
        sx_ = w / f.width;
        sy_ = h / f.height;
        break;
    }
    // Keeps the picture's centre in place: (pw / 2 + tx) * sx equals pw / 2. The shift is divided
    // by the scale because it is applied first.
    tx_ = (1 - sx_) * 0.5f * pw / sx_;
    ty_ = (1 - sy_) * 0.5f * ph / sy_;
    mode_scaling_ = core::matrix_scaling(sx_, sy_, 1);
    mode_translation_ = core::matrix_translation(tx_, ty_, 0);
}

core::Matrix View2D::world_for(const core::Matrix& frame) const
{
    const core::Matrix placed = mode_translation_ * mode_scaling_ * picture_;
    if (mode_ == picture_position::offscreen) return frame * placed;
    // The camera sits between frame and placement, so its shifts count in picture pixels.
    return frame * camera_ * placed;
}

core::Matrix View2D::world_without_camera(const core::Matrix& frame) const { return frame * mode_translation_ * mode_scaling_ * picture_; }

void View2D::apply(gfx::Device& device, const core::Matrix& frame) const
{
    device.set_transform(gfx::TransformType::World, world_for(frame));
    device.set_transform(gfx::TransformType::View, view_);
    device.set_transform(gfx::TransformType::Projection, projection_);
}

void View2D::set_bar_colour(gfx::Color colour)
{
    bar_colour_ = colour;
    // Recolours the bars already built, so the change shows without another recompute().
    for (stage::ScreenQuad& bar : bars_)
        for (stage::ScreenVertex& v : bar) v.colour = colour;
}

View2D& shared_view()
{
    // Process-wide: every layer recomputes it before drawing with it.
    static View2D view;
    return view;
}

}  // namespace scene
