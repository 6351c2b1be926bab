/*
 * Shows a picture, or the scene drawn so far, as the texture of a rippling water mesh with
 * specular highlights. size_surface() turns the settings into the surface's constants, its grid
 * and matching device buffers; update() adds drops and advances the waves; draw_water() uploads
 * the mesh and draws it. through_scene decides whether the water is drawn in place of the picture
 * or in finish(), over the finished chain. Buffers exist only between restore_device_objects() and
 * release_shown_objects(), with restored_ marking that span, and draw_water() does nothing without
 * them.
 */
#include "layers/ds_water_ring_light.h"

#include <cstring>
#include <numbers>
#include <string>

#include "gfx/device.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "layers/layer_limits.h"
#include "scene/view_2d.h"
#include "resources/current.h"

namespace {

// This has to match the layout of layers::WaterVertex, whose size is the stride: position, normal,
// diffuse colour, one set of texture coordinates.
constexpr std::uint32_t water_fvf = gfx::fvf::xyz | gfx::fvf::normal | gfx::fvf::diffuse | gfx::fvf::tex1;

std::uint32_t op(gfx::TextureOp o) { return static_cast<std::uint32_t>(o); }

// The eye straight above the water at height 120, looking down: a quarter turn about x, so
// the water's rows (z) run down the screen.
core::Matrix eye_matrix()
{
    // This places the eye in the world; prepare_after_loading() inverts it to get the view matrix
    // eye_view_.
    core::Matrix m = core::matrix_rotation_x(-std::numbers::pi_v<float> / 2);
    m.m[3][1] = layers::WaterSurface::eye_height;
    return m;
}

}  // namespace

DS_WaterRingLight::DS_WaterRingLight()
{
    // A change to any of these sizes the surface again and adds a drop. drop_rate and
    // through_scene are not bound, because update(), draw_own_picture() and finish() read them at
    // each call.
    for (MediaParam* p : std::initializer_list<MediaParam*>{&wave_speed, &grid_stretch, &grid_density, &drop_strength, &damping,
                                                            &refraction_depth, &specular, &shininess})
        binder_.bind(*p, &DS_WaterRingLight::surface_settings_changed);
}

DS_WaterRingLight::~DS_WaterRingLight() = default;

void DS_WaterRingLight::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_WaterRingLight::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_WaterRingLight", current_version, *this); }

void DS_WaterRingLight::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_WaterRingLight::fields(params::FieldList& f)
{
    // A version 1 record holds none of the fields marked with this, only through_scene and the
    // base record. The order of the entries is the order in the record.
    constexpr params::Limits v2{.since = 2};
    f.param("wave_speed", wave_speed, params::Apply::stored, v2);
    f.param("grid_stretch", grid_stretch, params::Apply::stored, v2);
    f.param("grid_density", grid_density, params::Apply::stored, v2);
    f.param("drop_strength", drop_strength, params::Apply::stored, v2);
    f.param("damping", damping, params::Apply::stored, v2);
    f.param("refraction_depth", refraction_depth, params::Apply::stored, v2);
    f.param("drop_rate", drop_rate, params::Apply::notify, v2);
    f.param("specular", specular, params::Apply::notify, v2);
    f.param("shininess", shininess, params::Apply::notify, v2);
    f.param("through_scene", through_scene, params::Apply::stored);
    f.base<DS_2D_Light>(*this);
}

void DS_WaterRingLight::prepare_after_loading()
{
    // The base call comes before size_surface(), which takes the water's proportions from
    // quad_.picture.
    DS_2D_Light::prepare_after_loading();
    (void)layers::refraction_table();
    (void)core::matrix_inverse(eye_matrix(), eye_view_);
    size_surface();
}

void DS_WaterRingLight::surface_settings_changed() { size_surface(); }

// Works without a device too: the surface is sized in any case, and restore_device_objects() calls
// this again to make the buffers.
void DS_WaterRingLight::size_surface()
{
    // The setting adds to a base speed of 1: a value of 50 gives 2.0.
    surface_.wave_speed = 1.0f + 0.02f * static_cast<float>(wave_speed.value());
    // A value of 0 still gives drops of 0.1, and 100 gives 0.8.
    surface_.drop_strength = 0.1f + 0.7f * 0.01f * static_cast<float>(drop_strength.value());
    const auto d = static_cast<float>(damping.value());
    // Two straight lines that meet at 50: 0 gives 0.9, 50 gives 0.99 and 100 gives 0.999. The
    // second half moves ten times more slowly, for fine control close to 1.
    surface_.damping = d < 50 ? 0.9f + 0.09f * 0.02f * d : 0.99f + 0.009f * 0.02f * (d - 50.0f);
    surface_.refraction_depth = 0.01f * static_cast<float>(refraction_depth.value());
    // Without a picture the proportions of a 4:3 screen stand in, which also avoids a division by
    // 0.
    const float aspect =
        quad_.picture.width != 0 ? static_cast<float>(quad_.picture.height) / static_cast<float>(quad_.picture.width) : 0.75f;
    // The strip uses 16-bit indices, which can address at most 65536 vertices, so a finer grid has
    // to be cut down.
    const layers::WaterGrid grid = layers::WaterSurface::grid_for(aspect, grid_density.value(), grid_stretch.value());
    if (grid.clamped)
        layers::report_clamp("water rings", "grid density " + std::to_string(grid_density.value()) + " and stretch " +
                                                std::to_string(grid_stretch.value()) + " ask for more than 65536 vertices; using " +
                                                std::to_string(grid.columns) + " x " + std::to_string(grid.rows));
    surface_.size(aspect, grid);
    // A first drop, so that the water moves from the start even when timed drops are off.
    surface_.drop();

    gfx::Device* device = resources::current_device();
    const auto index_bytes = static_cast<std::uint32_t>(surface_.strip().size() * sizeof(std::uint16_t));
    const auto vertex_bytes = static_cast<std::uint32_t>(surface_.mesh().size() * sizeof(layers::WaterVertex));
    // A hidden layer holds no buffers, so a setting changed meanwhile only drops what is left of
    // them.
    if (!restored_ || device == nullptr) {
        vertices_.reset();
        indices_.reset();
        return;
    }
    // Buffers of the same grid are kept (a slide shown again); the strip is the same too.
    if (vertices_ && indices_ && vertices_->size() == vertex_bytes && indices_->size() == index_bytes) return;
    // Both buffers go together, since the indices are valid only for the grid the vertices were
    // sized for.
    vertices_.reset();
    indices_.reset();
    void* data = nullptr;
    // The indices depend on the grid alone, so they are written once here and not at each draw. An
    // index buffer that cannot be locked is dropped, as drawing from it would read undefined
    // indices.
    if (platform::failed(
            device->create_index_buffer(index_bytes, gfx::usage::write_only, gfx::Format::Index16, gfx::Pool::Default, indices_)) ||
        platform::failed(indices_->lock(0, 0, &data))) {
        indices_.reset();
        return;
    }
    std::memcpy(data, surface_.strip().data(), index_bytes);
    (void)indices_->unlock();
    // The vertices change with every step, hence a dynamic buffer that draw_water() refills with a
    // discarding lock. If this fails, the missing buffer stops draw_water(), and the next
    // size_surface() makes both again.
    if (platform::failed(device->create_vertex_buffer(vertex_bytes, gfx::usage::dynamic | gfx::usage::write_only, water_fvf,
                                                      gfx::Pool::Default, vertices_)))
        vertices_.reset();
}

void DS_WaterRingLight::restore_device_objects()
{
    DS_2D_Light::restore_device_objects();
    if (resources::current_device() == nullptr) return;
    // This must come before size_surface(), which would otherwise release the buffers instead of
    // making them.
    restored_ = true;
    size_surface();
    // Works out the projection again for the last size asked for; a saved size of 0 leaves it as
    // it is.
    set_size(saved_width_, saved_height_);
}

void DS_WaterRingLight::release_shown_objects()
{
    DS_2D_Light::release_shown_objects();
    // Direct3D 9 cannot reset a device while buffers of the default pool are alive, so both are
    // let go here.
    vertices_.reset();
    indices_.reset();
    // Restoring sizes the surface afresh (still water), so nothing of it needs to stay.
    surface_.clear();
    restored_ = false;
}

void DS_WaterRingLight::set_size(std::int32_t width, std::int32_t height)
{
    // The size is kept even when it is 0 and the rest is skipped, since later calls pass the saved
    // values back in.
    saved_width_ = width;
    saved_height_ = height;
    if (width == 0 || height == 0) return;
    DS_2D_Light::set_size(width, height);
    // a is the picture's height over its width, d the target's width over its height; a * d above
    // 1 means the target is the wider of the two.
    const float a = quad_.picture.width != 0 ? static_cast<float>(quad_.picture.height) / static_cast<float>(quad_.picture.width) : 0.75f;
    const float d = static_cast<float>(width) / static_cast<float>(height);
    float f = 0, e = 0;
    // f and e are half the width and half the height of the view, and f / e equals d, so nothing
    // is stretched. The view is at least 30 units high and 30 / a wide. With a = 0.75, a 16:9
    // target gives f = 26.7 and e = 15, a 5:4 target f = 20 and e = 16.
    if (a * d > 1) {
        f = 15.0f * d;
        e = 15.0f;
    } else {
        f = 15.0f / a;
        e = f / d;
    }
    // The water lies 120 units in front of the eye's back (the eye looks away from it, the
    // rows then running down the screen); an orthographic view keeps any depth, so the range
    // reaches behind the eye as far as in front of it.
    projection_ = core::matrix_ortho_off_center_lh(-f, f, -e, e, -2000.0f, 2000.0f);
}

void DS_WaterRingLight::set_picture_position(std::int32_t mode)
{
    DS_2D_Light::set_picture_position(mode);
    // The projection depends on the picture's proportions, so it is worked out again with the size
    // unchanged.
    set_size(saved_width_, saved_height_);
}

void DS_WaterRingLight::update(float time)
{
    DS_2D_Light::update(time);
    // When time runs backwards, as on a restart, the mark moves back with it; otherwise no drop
    // would fall until time had passed the old mark.
    if (time < last_drop_time_) last_drop_time_ = time;
    const float rate = drop_rate.output();
    // A rate of 0 stops the timed drops and is never divided by. At a rate of 2 a drop falls once
    // more than 0.5 has passed; after a long gap there is still just one, because the mark moves
    // to the current time.
    if (rate > 0 && time - last_drop_time_ > 1.0f / rate) {
        surface_.drop();
        last_drop_time_ = time;
    }
    // One step per call, whatever time has passed, so the waves run with the frame rate. A drop
    // added above is already part of this step.
    surface_.step();
}

// Draws the surface as it stands with the given texture; it does not advance the waves, so it
// relies on update() for movement.
void DS_WaterRingLight::draw_water(gfx::Texture* texture)
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr || !vertices_ || !indices_) return;
    const auto& mesh = surface_.mesh();
    const auto bytes = static_cast<std::uint32_t>(mesh.size() * sizeof(layers::WaterVertex));
    void* data = nullptr;
    // Discarding lets the driver hand out fresh memory while the device may still be reading the
    // last frame's vertices. The mesh fits because size_surface() sized the buffer from it.
    if (platform::failed(vertices_->lock(0, bytes, &data, gfx::lock::discard))) return;
    std::memcpy(data, mesh.data(), bytes);
    (void)vertices_->unlock();

    using gfx::RenderState;
    using gfx::TextureStageState;
    gfx::Light light;
    light.diffuse = {1, 1, 1, 1};
    light.specular = {1, 1, 1, 0};
    light.direction = {0.5f, -1.0f, 1.0f};
    device->set_light(0, light);
    device->light_enable(0, true);
    gfx::Material material;
    // Black diffuse keeps the light out of the base colour; only the specular part of the light
    // reaches the picture.
    material.diffuse = {0, 0, 0, 1};
    const float s = specular.output();
    material.specular = {s, s, s, 0};
    material.power = shininess.output();
    device->set_material(material);
    device->set_render_state(RenderState::Lighting, 1);
    device->set_render_state(RenderState::SpecularEnable, 1);
    // Without culling the surface shows whichever way its triangles are wound.
    device->set_render_state(RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    device->set_render_state(RenderState::ZEnable, 0);
    device->set_render_state(RenderState::AlphaBlendEnable, 0);
    // The texture alone gives the colour here; Direct3D adds the specular highlight after the
    // texture stages.
    device->set_texture_stage_state(0, TextureStageState::ColorOp, op(gfx::TextureOp::SelectArg1));
    device->set_texture_stage_state(0, TextureStageState::ColorArg1, gfx::ta::texture);
    device->set_texture_stage_state(0, TextureStageState::ColorArg2, gfx::ta::current);
    device->set_texture_stage_state(0, TextureStageState::AlphaOp, op(gfx::TextureOp::SelectArg1));
    device->set_texture_stage_state(0, TextureStageState::AlphaArg1, gfx::ta::texture);
    device->set_texture_stage_state(0, TextureStageState::AlphaArg2, gfx::ta::current);
    device->set_texture_stage_state(1, TextureStageState::ColorOp, op(gfx::TextureOp::Disable));

    // The view follows the camera and the picture position: B = C x T x S of the shared view,
    // its translation taken as a share of the picture and moved before the eye, its scaling
    // after it about the water's top-left corner.
    const scene::View2D& view2d = scene::shared_view();
    const core::Matrix b = view2d.camera() * core::matrix_translation(view2d.translate_x(), view2d.translate_y(), 0) *
                           core::matrix_scaling(view2d.scale_x(), view2d.scale_y(), 1);
    // Only the scaling part is kept; the translation goes into the view matrix separately, in
    // water units.
    core::Matrix b0 = b;
    b0.m[3][0] = 0;
    b0.m[3][1] = 0;
    const float pw = static_cast<float>(std::max(quad_.picture.width, 1u)), ph = static_cast<float>(std::max(quad_.picture.height, 1u));
    // Dividing by the scale undoes its effect on the translation, and dividing by the width makes
    // it a share of the picture: 200 at scale 2 on an 800 pixel picture is 0.125. A scale of 0
    // counts as no shift.
    const float x = b.m[0][0] != 0 ? b.m[3][0] / b.m[0][0] / pw : 0.0f;
    const float y = b.m[1][1] != 0 ? b.m[3][1] / b.m[1][1] / ph : 0.0f;
    const float ws = surface_.width(), hs = surface_.depth();
    // The half width and half depth added before the eye are taken away after the scaling, which
    // puts the fixed point of the scaling at the corner. With no shift and a scale of 1 they
    // cancel out.
    const core::Matrix view =
        core::matrix_translation(ws * (x + 0.5f), 0, hs * (y + 0.5f)) * eye_view_ * b0 * core::matrix_translation(-0.5f * ws, 0.5f * hs, 0);
    device->set_transform(gfx::TransformType::World, core::Matrix::identity());
    device->set_transform(gfx::TransformType::View, view);
    device->set_transform(gfx::TransformType::Projection, projection_);
    (void)device->set_texture(0, texture);
    (void)device->set_shader_program(nullptr);
    device->set_fvf(water_fvf);
    (void)device->set_stream_source(0, vertices_.get(), 0, sizeof(layers::WaterVertex));
    (void)device->set_indices(indices_.get());
    (void)device->draw_indexed_primitive(gfx::PrimitiveType::TriangleStrip, 0, 0, static_cast<std::uint32_t>(mesh.size()), 0,
                                         static_cast<std::uint32_t>(surface_.strip().size()) - 2);

    // The lighting states go off and the shared view's transforms come back, because the flat
    // drawing that follows relies on them.
    device->set_render_state(RenderState::Lighting, 0);
    device->set_render_state(RenderState::SpecularEnable, 0);
    view2d.apply(*device, core::Matrix::identity());
}

void DS_WaterRingLight::draw_own_picture()
{
    // In this mode the picture is drawn flat as part of the scene, and finish() lays the water
    // over the result.
    if (through_scene.value() == 1) {
        DS_2D_Light::draw_own_picture();
        return;
    }
    draw_water(quad_.picture.texture.get());
}

void DS_WaterRingLight::finish()
{
    if (through_scene.value() == 1) {
        // The chain has to end before its texture can be drawn from; the water is then drawn with
        // that texture, ahead of the base class's own finish().
        stage::RenderTargetPair& pair = end_chain(true);
        draw_water(pair.current_texture().get());
    }
    DS_2D_Light::finish();
}

void DS_WaterRingLight::draw_coloured_screen_quad(const stage::ScreenQuad& quad)
{
    DS_2D_Light::draw_coloured_screen_quad(quad);
    // Blending is switched off after the base drawing, so that it does not carry over to what is
    // drawn next.
    if (gfx::Device* device = resources::current_device()) device->set_render_state(gfx::RenderState::AlphaBlendEnable, 0);
}

void DS_WaterRingLight::draw_textured_screen_quad(const stage::TexturedScreenQuad& quad)
{
    gfx::Device* device = resources::current_device();
    // Set before the base call so that the quad takes its colour from the first argument alone,
    // without mixing in the second.
    if (device != nullptr) device->set_texture_stage_state(0, gfx::TextureStageState::ColorOp, op(gfx::TextureOp::SelectArg1));
    DS_2D_Light::draw_textured_screen_quad(quad);
    if (device != nullptr) {
        device->set_render_state(gfx::RenderState::AlphaBlendEnable, 0);
        device->set_render_state(gfx::RenderState::ZEnable, 0);
    }
}
