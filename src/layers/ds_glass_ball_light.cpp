/*
 * Shows the layer's finished scene through a glass ball: a flat square whose lookup into the scene
 * is bent by a bump map, then covered with highlights, a mask that puts the background back over
 * the corners, and a stand. Textures are made after loading or when device objects are restored,
 * update moves the scroll clock and repeats the layout, and finish draws. layout turns the shared
 * 2D view into the figures in derived_, from which set_ball_camera builds the matrices of both
 * passes. Because that view is shared, code that recomputes it for the background must restore the
 * layer's own view afterwards.
 */
#include "layers/ds_glass_ball_light.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "gfx/device.h"
#include "media/image_texture.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "scene/view_2d.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "core/resource_ids.h"

namespace {

constexpr float quarter_pi = std::numbers::pi_v<float> / 4;
// These sides are tied to numbers written out further down: bump_slopes uses centre 128 and
// squared radius 16384, the mask uses squared radius 258064, and the gradient divides by 255.
// Changing a side means changing those too.
constexpr std::uint32_t bump_side = 256, mask_side = 1024, gradient_side = 256;

std::uint32_t op(gfx::TextureOp o) { return static_cast<std::uint32_t>(o); }
std::uint32_t u32(auto v) { return static_cast<std::uint32_t>(v); }

// Without a current resource manager the result is an empty record, so callers have to cope with a
// null texture.
TextureRecord first_texture_of(const DS_ImageFileLink& link)
{
    DS_DocResManager* manager = resources::current_resource_manager();
    return manager != nullptr ? DS_DocResManager::first_texture(manager->textures(link.key())) : TextureRecord{};
}

// Makes a managed texture and fills its top level row by row with fill(row pointer, y).
template <class Fill>
std::shared_ptr<gfx::Texture> made_texture(gfx::Device& device, std::uint32_t w, std::uint32_t h, gfx::Format format, Fill&& fill)
{
    std::shared_ptr<gfx::Texture> texture;
    // Any failure here gives a null texture rather than an error; the drawing code and
    // restore_device_objects test for that where it matters to them.
    if (platform::failed(device.create_texture(w, h, 1, 0, format, gfx::Pool::Managed, texture))) return nullptr;
    gfx::LockedRect locked;
    if (platform::failed(texture->lock_rect(0, locked))) return nullptr;
    // Rows are found through the locked pitch, not the width, because the driver may pad each row.
    for (std::uint32_t y = 0; y < h; ++y) fill(static_cast<std::byte*>(locked.bits) + static_cast<std::ptrdiff_t>(y) * locked.pitch, y);
    (void)texture->unlock_rect(0);
    return texture;
}

// The bump map's slope to the right neighbour at every texel, row by row: a hemisphere of
// radius 128 over the map, each slope an angle scaled to the signed 16-bit range. The
// hemisphere is the same above and below its middle row (128), so the rows under it are
// copies; where neither texel is under the hemisphere the slope is 0.
std::vector<std::int16_t> bump_slopes()
{
    // Height of the hemisphere above the map, 0 outside its circle. At (0, 128) the squared
    // distance is exactly 16384, so the height is 0; at (1, 128) it is 16129 and the height is the
    // root of 255, about 15.97.
    const auto h = [](int x, int y) {
        const int d2 = (x - 128) * (x - 128) + (y - 128) * (y - 128);
        return d2 > 16384 ? 0.0 : std::sqrt(16384.0 - d2);
    };
    constexpr int side = static_cast<int>(bump_side);
    std::vector<std::int16_t> du(bump_side * bump_side);
    for (int y = 0; y <= side / 2; ++y) {
        for (int x = 0; x < side; ++x) {
            // The last column has no right neighbour, so it is compared with itself and gets slope
            // 0.
            const double rise = h(x, y) - h(std::min(x + 1, side - 1), y);
            // The angle stays within a quarter turn either way, so the product stays within about
            // 25600 and fits 16 bits. At (0, 128) the rise is about -15.97, the angle about -1.508
            // and the stored value about -24580.
            du[static_cast<std::size_t>(y * side + x)] =
                rise == 0.0 ? std::int16_t{0} : static_cast<std::int16_t>(std::atan(rise) * 16297.466);
        }
    }
    // Row 129 copies row 127 and row 255 copies row 1. Row 0 has no partner and is computed above,
    // so the loop never reads outside the rows already filled.
    for (int y = side / 2 + 1; y < side; ++y) {
        std::copy_n(du.begin() + (side - y) * side, side, du.begin() + y * side);
    }
    return du;
}

// Scale on the diagonal and shift in the fourth row. The shift belongs there because the
// coordinates it transforms are generated camera-space positions, which enter the texture
// transform as (x, y, z, 1).
core::Matrix ball_matrix(float m00, float m11, float m30, float m31)
{
    core::Matrix m = core::Matrix::identity();
    m.m[0][0] = m00;
    m.m[1][1] = m11;
    m.m[3][0] = m30;
    m.m[3][1] = m31;
    return m;
}

// Camera space to the screen's texture coordinates under a perspective `projection` (left-handed,
// w = z): u = 0.5 + 0.5 x' / w, v = 0.5 - 0.5 y' / w, for three projected output coordinates.
core::Matrix screen_matrix(const core::Matrix& projection)
{
    // The third output is the depth itself, so the stage must use three coordinates with
    // projection to divide by it. A point on the camera's axis gives (0.5 z, 0.5 z, z), which
    // becomes the middle of the screen, (0.5, 0.5).
    core::Matrix m{};
    m.m[0][0] = 0.5f * projection.m[0][0];
    m.m[1][1] = -0.5f * projection.m[1][1];
    m.m[2][0] = 0.5f;
    m.m[2][1] = 0.5f;
    m.m[2][2] = 1.0f;
    return m;
}

}  // namespace

DS_GlassBallLight::DS_GlassBallLight()
    : highlight_a(params::FileKey::authoring_resource(core::resource_ids::ball_highlight)),
      highlight_b(params::FileKey::authoring_resource(core::resource_ids::ball_rim)),
      stand_image(params::FileKey::authoring_resource(core::resource_ids::ball_stand)),
      background_image(params::FileKey::authoring_resource(core::resource_ids::layer_background))
{
    // A colour change rebuilds only the gradient, while a picture or background mode change
    // reloads the pictures and repeats the layout. Size, thickness and ball position need no
    // binding here, since update and finish read their current values.
    binder_.bind(gradient_top, &DS_GlassBallLight::make_gradient);
    binder_.bind(gradient_bottom, &DS_GlassBallLight::make_gradient);
    for (MediaParam* p : std::initializer_list<MediaParam*>{&highlight_a, &highlight_b, &stand_image, &background_image, &background_mode})
        binder_.bind(*p, &DS_GlassBallLight::load_pictures);
}

DS_GlassBallLight::~DS_GlassBallLight() = default;

void DS_GlassBallLight::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_GlassBallLight::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_GlassBallLight", current_version, *this); }

void DS_GlassBallLight::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

// The order of these lines is the order of the fields in the record, with the base layer's record
// last. Moving or inserting a line changes how existing records are read.
void DS_GlassBallLight::fields(params::FieldList& f)
{
    f.link("highlight_a", highlight_a, params::KeyKind::Picture);
    f.link("highlight_b", highlight_b, params::KeyKind::Picture);
    f.link("stand_image", stand_image, params::KeyKind::Picture);
    f.link("background_image", background_image, params::KeyKind::Picture);
    f.param("scroll_speed", scroll_speed, params::Apply::notify);
    f.param("ball_position", ball_position, params::Apply::stored);
    f.param("size", size, params::Apply::stored);
    f.param("thickness", thickness, params::Apply::stored);
    f.param("highlight_a_enabled", highlight_a_enabled, params::Apply::stored);
    f.param("highlight_b_enabled", highlight_b_enabled, params::Apply::stored);
    f.param("stand_enabled", stand_enabled, params::Apply::stored);
    f.param("background_mode", background_mode, params::Apply::stored);
    f.param("scroll_mode", scroll_mode, params::Apply::stored);
    f.colour("gradient_top", gradient_top, params::Apply::stored);
    f.colour("gradient_bottom", gradient_bottom, params::Apply::stored);
    f.base<DS_2D_Light>(*this);
}

void DS_GlassBallLight::prepare_after_loading()
{
    DS_2D_Light::prepare_after_loading();
    make_textures();
    load_pictures();
    // The ball and its stand in the ball's own units (the ball 512 across).
    ball_quad_ = {{{-256, -256, 0, 0, 1}, {-256, 256, 0, 0, 0}, {256, -256, 0, 1, 1}, {256, 256, 0, 1, 0}}};
    stand_quad_ = {
        {{-230.4f, -372.19293f, 0, 0, 1}, {-230.4f, -185.61412f, 0, 0, 0}, {232.9f, -372.19293f, 0, 1, 1}, {232.9f, -185.61412f, 0, 1, 0}}};
}

// Ends with a layout because the background picture's size feeds it. Outside background mode 1 the
// position is fixed at 2; in mode 1 the position set earlier by set_picture_position is kept.
void DS_GlassBallLight::load_pictures()
{
    highlight_a_texture_ = first_texture_of(highlight_a).texture;
    highlight_b_texture_ = first_texture_of(highlight_b).texture;
    stand_texture_ = first_texture_of(stand_image).texture;
    background_record_ = first_texture_of(background_image);
    if (background_mode.value() != 1) background_choice_ = 2;
    layout(width(), height());
}

// Without a device nothing is made and bump_map_ stays as it was; if it is null,
// restore_device_objects tries again.
void DS_GlassBallLight::make_textures()
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    // Made at every activation, on the frame that starts the slide: the slopes are computed
    // once for each mirrored pair of texels, and the mask a span per row.
    const std::vector<std::int16_t> du = bump_slopes();
    bump_map_ = made_texture(*device, bump_side, bump_side, gfx::Format::V16U16, [&du](std::byte* row, std::uint32_t y) {
        for (std::uint32_t x = 0; x < bump_side; ++x) {
            // The lower neighbour's slope is the right neighbour's with x and y swapped.
            std::memcpy(row + x * 4, &du[y * bump_side + x], 2);
            // In this format the low 16 bits of a texel are U and the high 16 bits are V, hence
            // the offset of 2 bytes. Swapping the indexes works because the hemisphere is
            // symmetric about the diagonal.
            std::memcpy(row + x * 4 + 2, &du[x * bump_side + y], 2);
        }
    });
    // The mask is alpha only: where it is 255 the background covers the square, where it is 0 the
    // glass shows through.
    circle_mask_ = made_texture(*device, mask_side, mask_side, gfx::Format::A8, [](std::byte* row, std::uint32_t y) {
        // Opaque outside the circle of radius 508 around the middle, clear within it.
        constexpr long radius2 = 258064, middle = mask_side / 2;
        std::memset(row, 255, mask_side);
        const long dy = static_cast<long>(y) - middle;
        const long left = radius2 - dy * dy;
        // Rows that miss the circle stay fully opaque, and returning here also keeps a negative
        // number away from the square root. The first row that touches it is 4, where left is 0
        // and only texel 512 is cleared.
        if (left < 0) return;
        // The two loops correct any rounding of the root, so r is the largest whole number whose
        // square fits. In the middle row left is 258064 and r is 508, which clears texels 4 to
        // 1020.
        auto r = static_cast<long>(std::sqrt(static_cast<double>(left)));
        while (r * r > left) --r;
        while ((r + 1) * (r + 1) <= left) ++r;
        const long first = std::max(0L, middle - r), last = std::min<long>(mask_side - 1, middle + r);
        std::memset(row + first, 0, static_cast<std::size_t>(last - first + 1));
    });
    make_gradient();
}

void DS_GlassBallLight::make_gradient()
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    const std::uint32_t top = gradient_top.d3d_color(), bottom = gradient_bottom.d3d_color();
    // Row 0 has exactly the top colour and row 255 exactly the bottom one, because the step is
    // divided by 255. A channel going from 0 to 200 is 40 in row 51. The alpha byte stays 0, so
    // passes that blend the gradient must take their alpha from elsewhere, as the corner pass does
    // from the mask.
    gradient_ = made_texture(*device, gradient_side, gradient_side, gfx::Format::A8R8G8B8, [&](std::byte* row, std::uint32_t y) {
        std::uint32_t colour = 0;
        for (int shift : {0, 8, 16}) {
            const float a = static_cast<float>((top >> shift) & 0xFF), b = static_cast<float>((bottom >> shift) & 0xFF);
            colour |= static_cast<std::uint32_t>(a + (b - a) * static_cast<float>(y) / 255.0f) << shift;
        }
        for (std::uint32_t x = 0; x < gradient_side; ++x) std::memcpy(row + x * 4, &colour, 4);
    });
}

void DS_GlassBallLight::restore_device_objects()
{
    DS_2D_Light::restore_device_objects();
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    // release_shown_objects drops the bump map, mask and gradient together, so a missing bump map
    // stands for all three.
    if (!bump_map_) make_textures();
    using gfx::SamplerState;
    using gfx::TextureStageState;
    const auto linear = u32(gfx::TextureFilter::Linear);
    // Wrapping is required on stage 1: set_ball_camera centres the refracted lookup anywhere from
    // 0.5 to just under 1.5 across, and the bump offsets push it further.
    device->set_sampler_state(1, SamplerState::AddressU, u32(gfx::TextureAddress::Wrap));
    device->set_sampler_state(1, SamplerState::AddressV, u32(gfx::TextureAddress::Wrap));
    device->set_sampler_state(1, SamplerState::MinFilter, linear);
    device->set_sampler_state(1, SamplerState::MagFilter, linear);
    device->set_sampler_state(0, SamplerState::MinFilter, linear);
    device->set_sampler_state(0, SamplerState::MagFilter, linear);
    device->set_sampler_state(0, SamplerState::MipFilter, linear);
    device->set_texture_stage_state(0, TextureStageState::BumpEnvMat00, gfx::float_bits(0.2f));
    // finish sets only the two diagonal entries again. The zeros here and in the next entry keep
    // horizontal slopes from shifting the lookup vertically and the other way round.
    device->set_texture_stage_state(0, TextureStageState::BumpEnvMat01, gfx::float_bits(0.0f));
    device->set_texture_stage_state(0, TextureStageState::BumpEnvMat10, gfx::float_bits(0.0f));
    device->set_texture_stage_state(0, TextureStageState::BumpEnvMat11, gfx::float_bits(0.25f));
    device->set_texture_stage_state(0, TextureStageState::BumpEnvLScale, gfx::float_bits(1.0f));
    device->set_texture_stage_state(0, TextureStageState::BumpEnvLOffset, gfx::float_bits(0.0f));
}

void DS_GlassBallLight::release_shown_objects()
{
    DS_2D_Light::release_shown_objects();
    bump_map_.reset();
    circle_mask_.reset();
    gradient_.reset();
}

// Computes the figures that depend on size and thickness from kx and qy, so it has to run after
// those change.
void DS_GlassBallLight::compute_derived()
{
    const auto d = static_cast<float>(size.value()), e = static_cast<float>(thickness.value());
    // The lower bound keeps the division below finite when the view's scale is 0.
    const float k = std::max(derived_.kx * derived_.qy, 1e-3f);
    // The ball's size is set by moving the camera, not by scaling the square. With k at 1, size
    // 100 gives -600, size 50 gives -960 and size 0 gives -2400; the further back the camera, the
    // smaller the ball.
    derived_.camera_distance = -600.0f / (0.75f * d / 100.0f + 0.25f) / k;
    // A larger value magnifies what is seen in the glass. With kx and qy at 1, size 100 and
    // thickness 50, it is 1.49 x 1.05 x 1.25, about 1.96.
    derived_.glass_scale = (1.105f * d * derived_.qy * derived_.kx / 100.0f + 0.385f) * 1.05f * (0.5f * e / 100.0f + 1.0f);
    derived_.glass_offset = 0.18f * 0.5f * e / 100.0f;
    derived_.wobble_scale = 0.125f * 0.5f * e / 100.0f + 0.125f;
}

void DS_GlassBallLight::set_size(std::int32_t width, std::int32_t height) { layout(width, height); }

void DS_GlassBallLight::set_picture_position(std::int32_t mode)
{
    // Only background mode 1 follows the requested position; otherwise the choice stays at 2,
    // while the base still receives the mode for the layer's own picture.
    background_choice_ = background_mode.value() == 1 ? mode : 2;
    DS_2D_Light::set_picture_position(mode);
}

void DS_GlassBallLight::push_target(std::uint32_t width, std::uint32_t height, std::int32_t mode)
{
    // Set before layout runs, because target_size and the view both test pushed_ to tell a pushed
    // target from the screen. It holds one choice, so pushes are not meant to nest.
    pushed_ = Pushed{background_choice_};
    // The base keeps the screen's size to come back to, then takes the pushed one.
    DS_2D_Light::push_target(width, height, mode);
    layout(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height));
    // What is drawn into the pushed target sees the view the base set up for it.
    recompute_view(mode, true);
}

void DS_GlassBallLight::pop_target()
{
    const std::int32_t choice = pushed_ ? pushed_->background_choice : background_choice_;
    // Cleared before layout, so that the ball is measured against the back buffer again; the
    // base's pop comes before it too, so that width and height are those of the screen.
    pushed_.reset();
    DS_2D_Light::pop_target();
    background_choice_ = background_mode.value() == 1 ? choice : 2;
    layout(width(), height());
}

// Neither side of the result is ever 0: a missing back buffer size falls back to w or h, raised to
// at least 1. Callers divide by these sides.
gfx::SurfaceDesc DS_GlassBallLight::target_size(const gfx::Device* device, std::int32_t w, std::int32_t h) const
{
    // The screen's back buffer, unless a size is pushed: then the layout is in that target.
    const gfx::SurfaceDesc bb = device != nullptr && !pushed_ ? device->back_buffer_desc() : gfx::SurfaceDesc{};
    gfx::SurfaceDesc size;
    size.width = bb.width != 0 ? bb.width : static_cast<std::uint32_t>(std::max(w, 1));
    size.height = bb.height != 0 ? bb.height : static_cast<std::uint32_t>(std::max(h, 1));
    return size;
}

// Measures where the background lands in the target and stores its scale (kx, ky), offset (ox, oy)
// and share of the target (qx, qy). It borrows the shared view for this, so the layer's view is
// recomputed at the end.
void DS_GlassBallLight::layout(std::int32_t w, std::int32_t h)
{
    // The call is qualified on purpose: a plain set_size would reach this class's override, which
    // calls layout again without end.
    DS_2D_Light::set_size(w, h);
    // Also guards the divisions by w and h below.
    if (w <= 0 || h <= 0) return;
    gfx::Device* device = resources::current_device();
    const gfx::SurfaceDesc target = target_size(device, w, h);
    const std::uint32_t bw = target.width, bh = target.height;
    // The ball is laid out by what surrounds it: the background picture in its position, or
    // the gradient, which fills the target exactly. (Laying out by a picture that is not shown
    // made the ball's size and place follow that picture's shape against the screen's.)
    const bool picture_background = background_mode.value() == 1;
    const std::uint32_t bg_width = picture_background ? background_record_.width : static_cast<std::uint32_t>(w);
    const std::uint32_t bg_height = picture_background ? background_record_.height : static_cast<std::uint32_t>(h);
    const float bg_w = static_cast<float>(std::max(bg_width, 1u)), bg_h = static_cast<float>(std::max(bg_height, 1u));
    scene::View2D& view = scene::shared_view();
    view.recompute(nullptr, w, h, bg_width, bg_height, background_choice_, pushed_.has_value(), bw, bh);
    compute_derived();
    const scene::FittedRect f = view.fitted();
    // The fitted rectangle is in layer units; these factors bring it to target pixels when the two
    // sizes differ.
    const float sx = static_cast<float>(bw) / static_cast<float>(w), sy = static_cast<float>(bh) / static_cast<float>(h);
    const float x0 = f.left * sx, x3 = (f.left + f.width) * sx, y1 = f.top * sy, y2 = (f.top + f.height) * sy;
    const core::Matrix b = view.camera() * core::matrix_translation(view.translate_x(), view.translate_y(), 0) *
                           core::matrix_scaling(view.scale_x(), view.scale_y(), 1);
    derived_.kx = b.m[0][0];
    derived_.ky = b.m[1][1];
    // The shift in picture pixels, brought to target pixels by the ratio of the shown width to the
    // picture's width. A zero scale gives 0 instead of a division by 0.
    derived_.ox = derived_.kx != 0 ? derived_.kx * (b.m[3][0] / b.m[0][0]) * (x3 - x0) / bg_w : 0.0f;
    derived_.oy = derived_.ky != 0 ? derived_.ky * (b.m[3][1] / b.m[1][1]) * (y2 - y1) / bg_h : 0.0f;
    const float wide = derived_.kx * (x3 - x0), high = derived_.ky * (y2 - y1);
    // The shown width as a share of itself plus both side margins, each a pixel wider than its
    // whole part. With kx 1 and edges at 100 and 900 it is 800 / 1002, about 0.8; with edges at 0
    // and 800 it is 800 / 802, just under 1.
    derived_.qx = wide / (wide + 2.0f * (std::trunc(derived_.kx * x0) + 1.0f));
    derived_.qy = high / (high + 2.0f * (std::trunc(derived_.ky * y1) + 1.0f));
    // Needed after the new kx and qy: camera distance and glass scale are derived from them.
    compute_derived();
    // The layer's own view again: the scene and its objects are laid out by the picture.
    recompute_view(layer_mode(), false);
}

void DS_GlassBallLight::update(float time)
{
    DS_2D_Light::update(time);
    // Repeated at each update, so camera movement and changes of size or thickness reach derived_
    // without a notification.
    layout(width(), height());
    if (scroll_mode.value() == 0) {
        wobble_ = 0;
        scroll_share_ = 0;
        return;
    }
    // The first scrolling update only records the time, so the clock starts with a step of 0
    // rather than the whole time so far.
    if (!clock_started_) {
        previous_time_ = time;
        clock_started_ = true;
    }
    // Adding up steps, instead of multiplying the time by the speed, keeps the picture from
    // jumping when the speed changes.
    scroll_clock_ += (time - previous_time_) * scroll_speed.output() * 0.0625f;
    previous_time_ = time;
    const float g = scroll_clock_;
    if (scroll_mode.value() == 1 || scroll_mode.value() == 2) {
        const float s = g * (scroll_mode.value() == 1 ? -0.5f : 0.5f);
        // floor keeps the share in 0 to 1 for negative values too. At clock 0.5, mode 1 gives
        // -0.25 and so 0.75, mode 2 gives 0.25: the same movement in opposite directions.
        scroll_share_ = s - std::floor(s);
        wobble_ = 0;
    } else {
        // A triangle wave with period 2: 1 at clock 0, 0 at 0.5, -1 at 1 and back to 1 at 2. It
        // swings the refracted picture from side to side instead of scrolling it.
        wobble_ = 2.0f * std::fabs(2.0f * (g / 2.0f - std::floor(g / 2.0f)) - 1.0f) - 1.0f;
        scroll_share_ = 0;
    }
}

// Places the ball and sets the stage 1 texture matrix. The refracted pass adds the wobble, a shift
// against the ball's position and the glass magnification; the plain pass uses neither shift and
// scales by qy.
void DS_GlassBallLight::set_ball_camera(gfx::Device& device, bool refracted)
{
    const gfx::SurfaceDesc target = target_size(&device, width(), height());
    const float wt = static_cast<float>(target.width), ht = static_cast<float>(target.height);
    const float cam = derived_.camera_distance;
    const document::Point p = ball_position.value();
    // Positions are in a space about 500 units high with its origin in the middle, close to what a
    // 45 degree view covers at distance 600. The factor -cam / 600 keeps the ball at the same
    // place on the screen when its size moves the camera.
    float x = (-cam / 600.0f) * ((static_cast<float>(p.x) + 250.0f) * derived_.kx - 250.0f + 500.0f * derived_.ox / wt / derived_.qx);
    // The sign is opposite to that of x because positions grow downwards and the world's y
    // upwards: with ky 1, no offset and cam -600, position 100 gives y -100.
    float y = (cam / 600.0f) * ((static_cast<float>(p.y) + 250.0f) * derived_.ky - 250.0f + 500.0f * derived_.oy / ht / derived_.qy);
    const float aspect = static_cast<float>(std::max(width(), 1)) / static_cast<float>(std::max(height(), 1));
    if (background_mode.value() == 1) {
        y *= derived_.qy;
        x *= derived_.qx * aspect;
    }
    const std::uint32_t pw = std::max(quad_.picture.width, 1u), ph = std::max(quad_.picture.height, 1u);
    float u_shift = 0, v_shift = 0, s = derived_.qy;
    if (refracted) {
        const float fm = 1.5f - 0.01f * static_cast<float>(thickness.value() / 2);
        const auto hq = static_cast<float>(std::max(pw / ph, 1u));
        u_shift = derived_.wobble_scale * wobble_ - fm * x / wt / hq;
        v_shift = fm * y / ht;
        s = derived_.glass_scale;
    }
    device.set_transform(gfx::TransformType::World, core::matrix_translation(x, y, 0));
    device.set_transform(gfx::TransformType::View, core::matrix_look_at_lh({0, 0, cam}, {0, 0, 0}, {0, 1, 0}));
    device.set_transform(gfx::TransformType::Projection, core::matrix_perspective_fov_lh(quarter_pi, aspect, 1, 3000));
    const float a2 = (!refracted && background_mode.value() != 0 && background_record_.height != 0)
                         ? static_cast<float>(background_record_.width) / static_cast<float>(background_record_.height)
                         : static_cast<float>(pw) / static_cast<float>(ph);
    const core::Matrix p2 = core::matrix_perspective_fov_lh(quarter_pi, a2, 1, 3000);
    // The square is flat and faces the camera, so all its points share the depth |cam| and the
    // perspective division becomes one constant in the matrix. A larger s makes q larger and the
    // scale smaller, so the ball spans less of the scene and shows it enlarged.
    const float q = p2.m[2][2] * std::fabs(cam) * s + p2.m[2][3];
    device.set_transform(gfx::TransformType::Texture1,
                         ball_matrix(0.5f * p2.m[0][0] / q, -0.5f * p2.m[1][1] / q, u_shift - std::floor(u_shift) + 0.5f, v_shift + 0.5f));
}

void DS_GlassBallLight::draw_scrolled_scene(gfx::Device& device)
{
    // Takes the scene drawn so far as a texture and goes on in the pair's next target; without one
    // there is nothing to scroll.
    const std::shared_ptr<gfx::Texture> scene = pair_.next(device);
    if (!scene) return;
    const gfx::SurfaceDesc bb = device.back_buffer_desc();
    const float w = static_cast<float>(bb.width), h = static_cast<float>(bb.height);
    // Two copies side by side cover the width at any share. With a width of 1000 and a share of
    // 0.25 they span 250 to 1250 and -750 to 250. The half pixel taken off each corner lines
    // texels up with pixels.
    for (const float shift : {scroll_share_ * w, -(1.0f - scroll_share_) * w}) {
        stage::TexturedScreenQuad quad;
        quad.texture = scene.get();
        quad.vertices = {{{shift - 0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0},
                          {shift + w - 0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                          {shift - 0.5f, h - 0.5f, 0, 1, 0xFFFFFFFFu, 0, 1},
                          {shift + w - 0.5f, h - 0.5f, 0, 1, 0xFFFFFFFFu, 1, 1}}};
        draw_screen_quad(quad, false);
    }
}

void DS_GlassBallLight::draw_background(gfx::Device& device)
{
    gfx::Texture* texture = background_mode.value() == 1 ? background_record_.texture.get() : gradient_.get();
    const gfx::SurfaceDesc bb = device.back_buffer_desc();
    scene::View2D& view = scene::shared_view();
    // The gradient spans the whole target, stretched and still (the camera left out: it pans
    // and zooms by the layer picture's size, which would uncover an edge of a quad of another
    // size), as the corners of the ball read it through the screen-space mapping of the
    // overlay pass: no seam where they meet.
    const std::int32_t mode = background_mode.value() == 1 ? background_choice_ : scene::picture_position::offscreen;
    // Changes the shared view for the background alone; finish restores the layer's view once
    // everything is drawn.
    view.recompute(&device, width(), height(), background_record_.width, background_record_.height, mode, false, bb.width, bb.height);
    const float w = static_cast<float>(std::max(background_record_.width, 1u)),
                h = static_cast<float>(std::max(background_record_.height, 1u));
    const std::array<stage::PictureVertex, 4> quad{{{0, h, 0, 0, 1}, {0, 0, 0, 0, 0}, {w, h, 0, 1, 1}, {w, 0, 0, 1, 0}}};
    view.apply(device, core::Matrix::identity());
    using gfx::TextureStageState;
    device.set_texture_stage_state(0, TextureStageState::ColorOp, op(gfx::TextureOp::SelectArg1));
    device.set_texture_stage_state(0, TextureStageState::ColorArg1, gfx::ta::texture);
    // Stage 1 is switched off so that a texture left there cannot mix into the background.
    device.set_texture_stage_state(1, TextureStageState::ColorOp, op(gfx::TextureOp::Disable));
    (void)device.set_texture(0, texture);
    (void)device.set_shader_program(nullptr);
    device.set_fvf(gfx::fvf::pt);
    (void)device.draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad.data(), sizeof(stage::PictureVertex));
}

void DS_GlassBallLight::finish()
{
    gfx::Device* device = resources::current_device();
    if (ball_hidden.value() != 0 || device == nullptr) {
        DS_2D_Light::finish();
        return;
    }
    using gfx::RenderState;
    using gfx::TextureStageState;
    device->set_render_state(RenderState::AlphaBlendEnable, 0);
    // Has to come before end_chain, which yields the texture the glass reads; a later scroll would
    // not be in it.
    if (scroll_mode.value() == 1 || scroll_mode.value() == 2) draw_scrolled_scene(*device);
    const std::shared_ptr<gfx::Texture> scene = end_chain(false).current_texture();
    draw_background(*device);

    // The refracted pass: stage 0 bends stage 1's lookup into the scene.
    set_ball_camera(*device, true);
    device->set_render_state(RenderState::CullMode, u32(gfx::Cull::None));
    (void)device->set_texture(0, bump_map_.get());
    device->set_texture_stage_state(0, TextureStageState::TexCoordIndex, 0);
    device->set_texture_stage_state(0, TextureStageState::ColorOp, op(gfx::TextureOp::BumpEnvMap));
    device->set_texture_stage_state(0, TextureStageState::ColorArg1, gfx::ta::texture);
    device->set_texture_stage_state(0, TextureStageState::ColorArg2, gfx::ta::current);
    // Blending is off in this pass, so the whole square is written opaque, corners included. The
    // corner pass below covers them again.
    device->set_texture_stage_state(0, TextureStageState::AlphaOp, op(gfx::TextureOp::Disable));
    device->set_texture_stage_state(0, TextureStageState::BumpEnvMat00, gfx::float_bits(0.2f));
    device->set_texture_stage_state(0, TextureStageState::BumpEnvMat11, gfx::float_bits(0.25f));
    (void)device->set_texture(1, scene.get());
    // The lookup comes from the camera-space position, not from the square's own coordinates, so
    // the glass shows the part of the scene that belongs to where the ball stands.
    device->set_texture_stage_state(1, TextureStageState::TexCoordIndex, gfx::tci::camera_space_position | 1);
    device->set_texture_stage_state(1, TextureStageState::TextureTransformFlags, gfx::ttff::count2);
    device->set_texture_stage_state(1, TextureStageState::ColorOp, op(gfx::TextureOp::SelectArg1));
    device->set_texture_stage_state(1, TextureStageState::ColorArg1, gfx::ta::texture);
    device->set_texture_stage_state(1, TextureStageState::ColorArg2, gfx::ta::current);
    device->set_texture_stage_state(1, TextureStageState::AlphaOp, op(gfx::TextureOp::Disable));
    device->set_fvf(gfx::fvf::pt2);
    (void)device->draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, ball_quad_.data(), sizeof(BallVertex));

    // Overlays in the plain set-up: highlights, the background over the square's corners, the
    // stand.
    set_ball_camera(*device, false);
    device->set_render_state(RenderState::AlphaBlendEnable, 1);
    device->set_render_state(RenderState::SrcBlend, u32(gfx::Blend::SrcAlpha));
    device->set_render_state(RenderState::DestBlend, u32(gfx::Blend::InvSrcAlpha));
    device->set_texture_stage_state(0, TextureStageState::ColorOp, op(gfx::TextureOp::Modulate));
    device->set_texture_stage_state(0, TextureStageState::ColorArg2, gfx::ta::diffuse);
    device->set_texture_stage_state(0, TextureStageState::AlphaOp, op(gfx::TextureOp::SelectArg1));
    device->set_texture_stage_state(0, TextureStageState::AlphaArg1, gfx::ta::texture);
    device->set_texture_stage_state(1, TextureStageState::ColorOp, op(gfx::TextureOp::Disable));
    (void)device->set_texture(1, nullptr);
    for (const auto& [enabled, texture] : {std::pair{highlight_a_enabled.value(), highlight_a_texture_.get()},
                                           std::pair{highlight_b_enabled.value(), highlight_b_texture_.get()}}) {
        // A highlight whose picture is missing is skipped; drawing without a texture would lay a
        // plain square over the ball.
        if (enabled == 0 || texture == nullptr) continue;
        (void)device->set_texture(0, texture);
        (void)device->draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, ball_quad_.data(), sizeof(BallVertex));
    }
    gfx::Texture* background = background_mode.value() == 1 ? background_record_.texture.get() : gradient_.get();
    // Drawn after the highlights, so that their corners are hidden as well, and before the stand,
    // which reaches below the square and overlaps its lower edge and must stay in front.
    if (circle_mask_ && background != nullptr) {
        // Stage 1 reads the background where each point of the square lands on the screen, so
        // the corners match the background drawn around the ball (the gradient fills the
        // screen); reading it in the ball's own coordinates showed the square as a box.
        const float aspect = static_cast<float>(std::max(width(), 1)) / static_cast<float>(std::max(height(), 1));
        device->set_transform(gfx::TransformType::Texture1, screen_matrix(core::matrix_perspective_fov_lh(quarter_pi, aspect, 1, 3000)));
        device->set_texture_stage_state(1, TextureStageState::TextureTransformFlags, gfx::ttff::count3 | gfx::ttff::projected);
        (void)device->set_texture(0, circle_mask_.get());
        (void)device->set_texture(1, background);
        device->set_texture_stage_state(1, TextureStageState::ColorOp, op(gfx::TextureOp::SelectArg1));
        device->set_texture_stage_state(1, TextureStageState::AlphaOp, op(gfx::TextureOp::SelectArg1));
        // Colour comes from the background but alpha from stage 0, the mask. The background's own
        // alpha would not do: the gradient's is 0 and would make the corners invisible.
        device->set_texture_stage_state(1, TextureStageState::AlphaArg1, gfx::ta::current);
        (void)device->draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, ball_quad_.data(), sizeof(BallVertex));
        device->set_texture_stage_state(1, TextureStageState::ColorOp, op(gfx::TextureOp::Disable));
        (void)device->set_texture(1, nullptr);
    }
    if (stand_enabled.value() != 0 && stand_texture_) {
        (void)device->set_texture(0, stand_texture_.get());
        (void)device->draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, stand_quad_.data(), sizeof(BallVertex));
    }

    // Back to the layer's states and view for whatever draws next (the fade).
    device->set_texture_stage_state(1, TextureStageState::TexCoordIndex, 1);
    // Stage 1 was left reading projected camera-space coordinates; without this reset a later draw
    // that uses the stage would inherit them.
    device->set_texture_stage_state(1, TextureStageState::TextureTransformFlags, gfx::ttff::disable);
    device->set_texture_stage_state(0, TextureStageState::ColorOp, op(gfx::TextureOp::SelectArg1));
    device->set_texture_stage_state(0, TextureStageState::ColorArg2, gfx::ta::diffuse);
    device->set_render_state(RenderState::AlphaBlendEnable, 0);
    if (background_mode.value() == 1 && background_choice_ == scene::picture_position::fit) {
        // The bars belong to the background's view, so they are read before recompute_view
        // replaces it. They are drawn last and cover parts of the ball or stand that reach into
        // them.
        for (const stage::ScreenQuad& bar : scene::shared_view().bars()) draw_coloured_screen_quad(bar);
    }
    recompute_view(layer_mode(), false);
}
