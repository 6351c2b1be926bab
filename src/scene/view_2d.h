// scene/view_2d.h: the shared 2D view, how picture pixels reach the target.
//
// What it does: for a target of W x H pixels and a picture of PW x PH pixels, computes the
// fitted rectangle (the picture scaled uniformly to fit and centred), the border bars around
// it, the view and projection (target pixels, y down), the picture matrix (picture pixels onto
// the fitted rectangle) and the picture-position scaling for stretch (0), fit (1), fill (2) and
// the off-screen mode (3: stretch without camera). Anything drawn in picture pixels with a
// frame matrix F uses the world F x C x T x S x P (C the camera, left out in mode 3).
// What it does not do: own device objects; it only sets transforms on the device it is given.
// There is one view per process, shared by every layer (each recomputes it before it draws),
// declared here as `shared_view()`.
// Depends on gfx (maths, device transforms), stage/screen_quad.h.
// Threading: the render thread only; units draw one after the other.
#pragma once

#include <array>
#include <cstdint>

#include "core/math.h"
#include "stage/screen_quad.h"

namespace gfx {
class Device;
}

namespace scene {

// Picture-position modes.
namespace picture_position {
inline constexpr std::int32_t stretch = 0;
inline constexpr std::int32_t fit = 1;
inline constexpr std::int32_t fill = 2;
inline constexpr std::int32_t offscreen = 3;  // drawing into the render-target pair
}  // namespace picture_position

// The fitted rectangle of a picture inside a target, in target pixels.
struct FittedRect {
    float left = 0, top = 0, width = 0, height = 0;
};
[[nodiscard]] FittedRect fit_picture(float target_width, float target_height, float picture_width, float picture_height);

class View2D {
public:
    // Recomputes everything for a target of `width` x `height` and sets world, view and
    // projection on `device` (when not null). `own_target` is set while drawing into a pushed
    // target; otherwise the bars are placed in back-buffer pixels (`back_buffer_*`).
    // Sizes of 0 are taken as 1, so a missing picture never divides by zero.
    void recompute(gfx::Device* device, std::int32_t width, std::int32_t height, std::uint32_t picture_width, std::uint32_t picture_height,
                   std::int32_t mode, bool own_target, std::uint32_t back_buffer_width, std::uint32_t back_buffer_height);

    // F x C x T x S x P for a frame matrix F in picture pixels.
    [[nodiscard]] core::Matrix world_for(const core::Matrix& frame) const;
    // F x T x S x P: the same placement without the camera, for what stays in place while the
    // picture pans and zooms (the falling code's glyph grid).
    [[nodiscard]] core::Matrix world_without_camera(const core::Matrix& frame) const;
    // Sets world (F through the view), view and projection on the device.
    void apply(gfx::Device& device, const core::Matrix& frame) const;

    void set_camera(const core::Matrix& camera) { camera_ = camera; }
    void set_bar_colour(gfx::Color colour);

    [[nodiscard]] std::int32_t mode() const { return mode_; }
    [[nodiscard]] const std::array<stage::ScreenQuad, 4>& bars() const { return bars_; }
    [[nodiscard]] const FittedRect& fitted() const { return fitted_; }
    [[nodiscard]] const core::Matrix& picture_matrix() const { return picture_; }
    [[nodiscard]] const core::Matrix& camera() const { return camera_; }
    [[nodiscard]] const core::Matrix& view() const { return view_; }
    [[nodiscard]] const core::Matrix& projection() const { return projection_; }
    [[nodiscard]] float scale_x() const { return sx_; }
    [[nodiscard]] float scale_y() const { return sy_; }
    [[nodiscard]] float translate_x() const { return tx_; }
    [[nodiscard]] float translate_y() const { return ty_; }
    [[nodiscard]] float target_per_fitted_width() const { return target_per_fitted_w_; }
    [[nodiscard]] float target_per_fitted_height() const { return target_per_fitted_h_; }
    [[nodiscard]] float picture_per_target() const { return picture_per_target_; }

private:
    std::int32_t mode_ = picture_position::fit;
    float picture_width_ = 1, picture_height_ = 1;
    FittedRect fitted_;
    core::Matrix picture_ = core::Matrix::identity();
    core::Matrix view_ = core::Matrix::identity();
    core::Matrix projection_ = core::Matrix::identity();
    core::Matrix mode_scaling_ = core::Matrix::identity();
    core::Matrix mode_translation_ = core::Matrix::identity();
    core::Matrix camera_ = core::Matrix::identity();
    float sx_ = 1, sy_ = 1, tx_ = 0, ty_ = 0;
    float target_per_fitted_w_ = 1, target_per_fitted_h_ = 1;
    float picture_per_target_ = 1;
    gfx::Color bar_colour_ = 0xFF000000;
    std::array<stage::ScreenQuad, 4> bars_{};
};

// The process-wide view every layer shares.
[[nodiscard]] View2D& shared_view();

}  // namespace scene
