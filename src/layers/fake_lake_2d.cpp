/*
 * Draws a picture whose lower part is a rippling mirror of the band above it. Three build steps
 * prepare what drawing needs: the corner data of the lake, tint and shore; a resized copy of the
 * picture to mirror; and a du/dv map that bends the lookups into that copy. Loading runs them
 * after the base step, and a changed parameter later reruns the step that uses it. The clock turns
 * the 2 x 2 bump matrix, and drawing lays down the picture, then the opaque lake, then tint and
 * shore blended on top. A step that can't deliver leaves has_lake_ false or reflection_ null, and
 * drawing then stops after the plain picture.
 */
#include "layers/fake_lake_2d.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/resource_ids.h"
#include "gfx/device.h"
#include "media/image_texture.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "layers/layer_limits.h"
#include "scene/view_2d.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"

namespace {

std::uint32_t op(gfx::TextureOp o) { return static_cast<std::uint32_t>(o); }
std::uint32_t u32(auto v) { return static_cast<std::uint32_t>(v); }

// These formats already hold signed du/dv pairs, so load_ripple_map uses such a texture as it is
// instead of converting it.
bool is_signed(gfx::Format f) { return f == gfx::Format::V8U8 || f == gfx::Format::V16U16; }

// A du/dv map (V8U8) from a picture's top level: with `as_normals` its red and green are the
// x and y of a normal map; otherwise its red is a height field, made into normals with
// `amplitude` and flattened towards the top by `flatten_top` (0..1), as a lake's ripples seem
// to flatten towards the horizon.
std::shared_ptr<gfx::Texture> make_du_dv(gfx::Device& device, gfx::Texture& source, bool as_normals, float amplitude, float flatten_top)
{
    const std::uint32_t w = std::min(source.width(), 512u), h = std::min(source.height(), 512u);
    // The flattening in height() divides by h - 1, so a single row would divide by zero.
    if (w < 2 || h < 2) return nullptr;
    std::shared_ptr<gfx::Texture> argb, out;
    if (platform::failed(media::create_texture(device, w, h, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, argb)) ||
        platform::failed(media::create_texture(device, w, h, 1, 0, gfx::Format::V8U8, gfx::Pool::Managed, out)))
        return nullptr;
    // The loop below reads packed 32-bit texels, so the source, whatever its format and size, is
    // first brought to A8R8G8B8 at w x h.
    const auto from = source.surface_level(0), to = argb->surface_level(0);
    if (!from || !to || platform::failed(media::load_surface_from_surface(device, *to, *from))) return nullptr;
    gfx::LockedRect in, dst;
    if (platform::failed(argb->lock_rect(0, in, nullptr, gfx::lock::read_only))) return nullptr;
    // The first lock is already held here and has to be released before giving up.
    if (platform::failed(out->lock_rect(0, dst))) {
        (void)argb->unlock_rect(0);
        return nullptr;
    }
    // Coordinates wrap around the edges, so the differences taken at a border use the opposite
    // side and the map tiles without a seam in its slopes.
    const auto texel = [&](std::uint32_t x, std::uint32_t y) {
        return reinterpret_cast<const std::uint32_t*>(static_cast<const std::byte*>(in.bits) +
                                                      static_cast<std::ptrdiff_t>(y % h) * in.pitch)[x % w];
    };
    const auto height = [&](std::uint32_t x, std::uint32_t y) {
        // Row 0 loses the full flatten_top share of its height and the last row loses nothing.
        // With flatten_top 1 and h = 5, the rows keep 0, 0.25, 0.5, 0.75 and 1 of their height.
        const float flat = flatten_top * (1.0f - static_cast<float>(y % h) / static_cast<float>(h - 1));
        return (static_cast<float>((texel(x, y) >> 16) & 0xFF) / 255.0f) * (1.0f - flat);
    };
    for (std::uint32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<std::int8_t*>(static_cast<std::byte*>(dst.bits) + static_cast<std::ptrdiff_t>(y) * dst.pitch);
        for (std::uint32_t x = 0; x < w; ++x) {
            float nx = 0, ny = 0;
            if (as_normals) {
                const std::uint32_t c = texel(x, y);
                // Maps a byte of 0..255 to -1..1. The neutral 128 gives 0.004, which rounds to 0
                // in the signed byte written below.
                nx = static_cast<float>((c >> 16) & 0xFF) / 127.5f - 1.0f;
                ny = static_cast<float>((c >> 8) & 0xFF) / 127.5f - 1.0f;
            } else {
                // The left neighbour is x + w - 1 rather than x - 1, because the unsigned x would
                // wrap to a huge number at column 0. For example, a right neighbour 10 red levels
                // higher than the left one at amplitude 25 gives dx = 0.98; with dy = 0 the length
                // is 1.40, nx is -0.70 and the stored byte is -89.
                const float dx = (height(x + 1, y) - height(x + w - 1, y)) * amplitude;
                const float dy = (height(x, y + 1) - height(x, y + h - 1)) * amplitude;
                const float length = std::sqrt(dx * dx + dy * dy + 1.0f);
                nx = -dx / length;
                ny = -dy / length;
            }
            // Two signed bytes a texel, du first. Clamping and scaling by 127 keeps them within
            // -127..127, so the cast can't overflow.
            row[2 * x] = static_cast<std::int8_t>(std::lround(std::clamp(nx, -1.0f, 1.0f) * 127.0f));
            row[2 * x + 1] = static_cast<std::int8_t>(std::lround(std::clamp(ny, -1.0f, 1.0f) * 127.0f));
        }
    }
    (void)out->unlock_rect(0);
    (void)argb->unlock_rect(0);
    return out;
}

}  // namespace

FakeLake2D::FakeLake2D()
{
    // Each parameter is bound to the build step that consumes it. The speed is not bound, as
    // update reads its phase every time.
    for (MediaParam* p :
         std::initializer_list<MediaParam*>{&lake_height, &ripple_scale, &tint_strength, &horizon_fade, &shore_band, &lake_colour})
        binder_.bind(*p, &FakeLake2D::build_geometry);
    binder_.bind(reflection_detail, &FakeLake2D::build_reflection);
    binder_.bind(ripple_amplitude, &FakeLake2D::load_ripple_map);
    binder_.bind(gradient_strength, &FakeLake2D::load_ripple_map);
}
FakeLake2D::~FakeLake2D() = default;

void FakeLake2D::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void FakeLake2D::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"FakeLake2D", current_version, *this); }

void FakeLake2D::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void FakeLake2D::fields(params::FieldList& f)
{
    // The ripple map itself travels in the resource manager's painted images, which the
    // document writes beside the layers; the record holds its key.
    constexpr params::Limits v2{.since = 2};
    // A version 1 record has none of the fields marked v2 and goes straight to the ripple-map key.
    // The order of these calls is the byte order of the record, so moving a line breaks existing
    // documents.
    f.param("ripple_scale", ripple_scale, params::Apply::notify, v2);
    f.param("speed", speed, params::Apply::notify, v2);
    f.param("lake_height", lake_height, params::Apply::notify, v2);
    f.param("gradient_strength", gradient_strength, params::Apply::notify, v2);
    f.param("tint_strength", tint_strength, params::Apply::notify, v2);
    f.param("horizon_fade", horizon_fade, params::Apply::notify, v2);
    f.param("ripple_amplitude", ripple_amplitude, params::Apply::stored, v2);
    f.param("shore_band", shore_band, params::Apply::stored, v2);
    f.param("reflection_detail", reflection_detail, params::Apply::stored, v2);
    f.colour("lake_colour", lake_colour, params::Apply::stored, v2);
    f.value("ripple_map", ripple_key);
    f.value("reserved_text", reserved_text);
    f.value("reserved_flag", reserved_flag);
    f.base<DS_2D_Light>(*this);
}

void FakeLake2D::prepare_after_loading()
{
    DS_2D_Light::prepare_after_loading();
    // The builds come after the base step because the geometry and the reflection are both made
    // from quad_.picture.
    load_ripple_map();
    build_geometry();
    build_reflection();
}

// Remakes what depends on the picture and its size. The ripple map is left alone, since it depends
// on its key, the amplitude and the gradient strength.
void FakeLake2D::settings_changed()
{
    DS_2D_Light::prepare_after_loading();
    set_size(width(), height());
    build_reflection();
    set_size(width(), height());
    build_geometry();
}

void FakeLake2D::build_geometry()
{
    const float w = static_cast<float>(quad_.picture.width), h = static_cast<float>(quad_.picture.height);
    const float f = lake_height.output();
    // f is also a divisor in the shore's height below, so zero must not get past this test.
    // Returning early leaves the old corners in place, and has_lake_ keeps them from being drawn.
    has_lake_ = f > 0 && w > 0 && h > 0;
    if (!has_lake_) return;
    const float horizon = h * (1 - f);
    const float s = ripple_scale.output();
    // The last two values sample the picture upside down: v is 1 - f at the horizon and falls to 1
    // - 2f at the bottom edge. With f = 0.375 the lake starts at 0.625 of the height and runs back
    // up to v = 0.25. At f = 0.5 the bottom edge reaches v = 0, the top of the picture.
    const LakeVertex bottom_left{0, h, 0, 0.01f, s, 0, 1 - 2 * f};
    const LakeVertex top_left{0, horizon, 0, 0.01f, 0.01f, 0, 1 - f};
    const LakeVertex bottom_right{w, h, 0, s, s, 1, 1 - 2 * f};
    const LakeVertex top_right{w, horizon, 0, s, 0.01f, 1, 1 - f};
    mesh_ = {top_left, bottom_left, bottom_right, top_left, bottom_right, top_right};

    const float a = tint_strength.output();
    const float b = a * (1 - horizon_fade.output());
    // Puts an opacity into the top byte over the lake colour, cutting off the fraction: the
    // default tint of 0.248 gives 63.24, stored as 63.
    const auto colour = [this](float x) {
        return (static_cast<std::uint32_t>(static_cast<std::int64_t>(x * 255.0f)) & 0xFFu) << 24 | lake_colour.d3d_color();
    };
    tint_ = {{{0, h, 0, colour(a)}, {0, horizon, 0, colour(b)}, {w, h, 0, colour(a)}, {w, horizon, 0, colour(b)}}};
    const float lake = h - horizon;
    // lake / h equals f apart from rounding, so the band is about shore_band picture pixels high
    // whatever the lake height.
    const auto d = static_cast<float>(std::trunc(static_cast<float>(shore_band.value()) * (lake / h) / f));
    const auto right = static_cast<float>(std::trunc(w));
    // The band fades from nothing at its top to colour(b) at the horizon, the same value as the
    // tint's upper edge, so the two meet without a step.
    shore_ = {
        {{0, horizon - d, 0, colour(0)}, {0, horizon, 0, colour(b)}, {right, horizon - d, 0, colour(0)}, {right, horizon, 0, colour(b)}}};
}

void FakeLake2D::build_reflection()
{
    // Dropped first, so that each early return below leaves no reflection and the lake is not
    // drawn with an outdated picture.
    reflection_.reset();
    gfx::Device* device = resources::current_device();
    if (device == nullptr || !quad_.picture.texture) return;
    const std::uint32_t k = static_cast<std::uint32_t>(reflection_detail.value()) % 32;
    std::uint32_t side = k < 6 ? 128u << k : max_reflection_side * 2;
    if (side > max_reflection_side) {
        side = max_reflection_side;
        layers::report_clamp("lake", "reflection detail " + std::to_string(reflection_detail.value()) +
                                         " asks for a texture side of 128 x 2^" + std::to_string(k) + "; using " + std::to_string(side));
    }
    std::shared_ptr<gfx::Texture> texture;
    if (platform::failed(media::create_texture(*device, side, side, 1, 0, gfx::Format::Unknown, gfx::Pool::Managed, texture))) return;
    // The whole picture is fitted into a square. The mesh addresses it in shares of width and
    // height, so its proportions return when drawn and the side affects just the sharpness.
    const auto from = quad_.picture.texture->surface_level(0), to = texture->surface_level(0);
    if (!from || !to || platform::failed(media::load_surface_from_surface(*device, *to, *from))) return;
    // Only sampled from now on: GL's copy is enough for the document's life.
    texture->keep_main_memory_copy(false);
    reflection_ = std::move(texture);
}

void FakeLake2D::load_ripple_map()
{
    ripple_map_.reset();
    gfx::Device* device = resources::current_device();
    DS_DocResManager* manager = resources::current_resource_manager();
    if (device == nullptr || manager == nullptr) return;
    const TextureRecord painted = manager->painted_image_texture(ripple_key);
    if (painted.texture) {
        // A painted map that isn't signed is read as a normal map, where amplitude and flattening
        // play no part, hence the zeros. Changing those two parameters therefore alters the result
        // only when the noise picture is used.
        ripple_map_ = is_signed(painted.texture->format()) ? painted.texture : make_du_dv(*device, *painted.texture, true, 0, 0);
        return;
    }
    // The program's noise picture: a lake without a ripple map of its own gets one from it.
    const TextureRecord noise = manager->program_texture(core::resource_ids::noise_picture);
    if (noise.texture)
        ripple_map_ = make_du_dv(*device, *noise.texture, false, static_cast<float>(ripple_amplitude.value()),
                                 std::clamp(gradient_strength.output(), 0.0f, 1.0f));
}

void FakeLake2D::set_ripple_states(gfx::Device& device) const
{
    using gfx::SamplerState;
    using gfx::TextureStageState;
    (void)device.set_texture(0, ripple_map_.get());
    // Replaces the mirror addressing set in restore_device_objects; draw_own_picture puts that
    // back when it has finished.
    device.set_sampler_state(0, SamplerState::AddressU, u32(gfx::TextureAddress::Clamp));
    device.set_sampler_state(0, SamplerState::AddressV, u32(gfx::TextureAddress::Clamp));
    device.set_texture_stage_state(0, TextureStageState::BumpEnvMat00, gfx::float_bits(bump_[0]));
    device.set_texture_stage_state(0, TextureStageState::BumpEnvMat01, gfx::float_bits(bump_[1]));
    device.set_texture_stage_state(0, TextureStageState::BumpEnvMat10, gfx::float_bits(bump_[2]));
    device.set_texture_stage_state(0, TextureStageState::BumpEnvMat11, gfx::float_bits(bump_[3]));
    // This operation multiplies the du/dv pair by the matrix and adds the result to the texture
    // coordinates of stage 1, so the reflection has to be bound to the very next stage. Stage 1
    // then passes its texel through unchanged.
    device.set_texture_stage_state(0, TextureStageState::ColorOp, op(gfx::TextureOp::BumpEnvMap));
    device.set_texture_stage_state(0, TextureStageState::ColorArg1, gfx::ta::texture);
    device.set_texture_stage_state(0, TextureStageState::ColorArg2, gfx::ta::current);
    (void)device.set_texture(1, reflection_.get());
    device.set_texture_stage_state(1, TextureStageState::ColorArg1, gfx::ta::texture);
    device.set_texture_stage_state(1, TextureStageState::ColorOp, op(gfx::TextureOp::SelectArg1));
}

void FakeLake2D::restore_device_objects()
{
    // The base step first, so that effects of brushes on this slide are told of the reset too.
    DS_2D_Light::restore_device_objects();
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    using gfx::RenderState;
    using gfx::SamplerState;
    // The lake's triangle list and the tint and shore strips wind in opposite directions, so
    // culling either side would make one of them vanish.
    device->set_render_state(RenderState::CullMode, u32(gfx::Cull::None));
    device->set_render_state(RenderState::Ambient, 0xFFFFFFFFu);
    device->set_render_state(RenderState::SpecularEnable, 0);
    for (std::uint32_t sampler : {0u, 1u}) {
        device->set_sampler_state(sampler, SamplerState::MinFilter, u32(gfx::TextureFilter::Linear));
        device->set_sampler_state(sampler, SamplerState::MagFilter, u32(gfx::TextureFilter::Linear));
        device->set_sampler_state(sampler, SamplerState::AddressU, u32(gfx::TextureAddress::Mirror));
        device->set_sampler_state(sampler, SamplerState::AddressV, u32(gfx::TextureAddress::Mirror));
    }
}

void FakeLake2D::update(float time)
{
    DS_2D_Light::update(time);
    // The clock must move before its phase is read, or the ripples lag by one update.
    speed.advance(time);
    const float phi = (speed.phase() * 0.5f) * 9.0f;
    const float c = 0.04f * std::cos(phi), s = 0.04f * std::sin(phi);
    // A rotation scaled by 0.04: the direction of the shift turns while its size stays the same. A
    // du/dv pair of length 1 moves the lookup by 0.04 of the reflection's side, about 10 texels at
    // 256. At phase 0 the matrix is 0.04, 0, 0, 0.04, as in the class's initial value.
    bump_ = {c, -s, s, c};
}

void FakeLake2D::draw_own_picture()
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    (void)device->clear(gfx::clear::zbuffer, 0, 1.0f, 0);
    DS_2D_Light::draw_own_picture();
    if (!has_lake_ || !reflection_) return;
    using gfx::TextureStageState;
    scene::shared_view().apply(*device, quad_.frame);
    (void)device->set_shader_program(nullptr);
    // The mirror image replaces the picture beneath it, so blending is off here and comes back on
    // for the tint.
    device->set_render_state(gfx::RenderState::AlphaBlendEnable, 0);
    set_ripple_states(*device);
    // Stage 0 takes the first coordinate pair of LakeVertex, for the ripples, and stage 1 the
    // second, for the picture. Swapping them would bend the wrong texture.
    device->set_texture_stage_state(0, TextureStageState::TexCoordIndex, 0);
    device->set_texture_stage_state(1, TextureStageState::TexCoordIndex, 1);
    device->set_texture_stage_state(1, TextureStageState::AlphaOp, op(gfx::TextureOp::Disable));
    device->set_fvf(gfx::fvf::pt2);
    (void)device->draw_primitive_up(gfx::PrimitiveType::TriangleList, 2, mesh_.data(), sizeof(LakeVertex));

    (void)device->set_texture(1, nullptr);
    // Ends the two-stage set-up: a bump operation left on stage 0 would spoil the plain coloured
    // quads, which carry no texture coordinates.
    device->set_texture_stage_state(0, TextureStageState::ColorOp, op(gfx::TextureOp::SelectArg1));
    device->set_texture_stage_state(1, TextureStageState::ColorOp, op(gfx::TextureOp::Disable));
    device->set_render_state(gfx::RenderState::AlphaBlendEnable, 1);
    device->set_texture_stage_state(0, TextureStageState::ColorArg1, gfx::ta::diffuse);
    device->set_texture_stage_state(0, TextureStageState::AlphaOp, op(gfx::TextureOp::SelectArg1));
    device->set_texture_stage_state(0, TextureStageState::AlphaArg1, gfx::ta::diffuse);
    device->set_fvf(gfx::fvf::pd);
    for (const auto* quad : {&tint_, &shore_})
        (void)device->draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad->data(), sizeof(stage::ColouredVertex));
    // Later draws expect colour and alpha from the texture again, not from the vertex colour.
    device->set_texture_stage_state(0, TextureStageState::ColorArg1, gfx::ta::texture);
    device->set_texture_stage_state(0, TextureStageState::AlphaArg1, gfx::ta::texture);
    // The picture's own sampling (mirror) for whatever draws next.
    device->set_sampler_state(0, gfx::SamplerState::AddressU, u32(gfx::TextureAddress::Mirror));
    device->set_sampler_state(0, gfx::SamplerState::AddressV, u32(gfx::TextureAddress::Mirror));
}
