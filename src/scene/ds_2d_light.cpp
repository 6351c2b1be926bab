/*
 * Draws a 2D layer: its background picture and the sprites, meshes, outlines and screen quads laid
 * over it, directly or through effects. Loading builds the picture quad, set_size() and
 * select_view() fit the shared view to target and picture, and update() puts the camera into that
 * view before anything is drawn. The view is shared through scene::shared_view(), so a layer has
 * to select its own before drawing. Device states carry over from one draw to the next, which is
 * why many draws put back what they changed. Effect chains run between begin_chain() and
 * end_chain(), with the view in off-screen mode and the results in a pair of render targets.
 */
#include "scene/ds_2d_light.h"

#include <array>

#include "gfx/device.h"
#include "media/effect.h"
#include "media/mesh.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "scene/view_2d.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "stage/scene_reference.h"
#include "core/resource_ids.h"

namespace {

constexpr std::size_t size_stack_depth = 8;  // pushes nest a few deep at most; reserved up front

// Without a device the description is a default one; publish_scene_reference() tests its sizes for
// zero before dividing by anything derived from them.
gfx::SurfaceDesc back_buffer_of(gfx::Device* device) { return device != nullptr ? device->back_buffer_desc() : gfx::SurfaceDesc{}; }

std::uint32_t u(gfx::TextureOp op) { return static_cast<std::uint32_t>(op); }

}  // namespace

DS_2D_Light::DS_2D_Light() : background_picture(params::FileKey::authoring_resource(core::resource_ids::layer_background))
{
    size_stack_.reserve(size_stack_depth);
    // settings_changed() is the step bound to the picture key: it looks the texture up again and
    // refits the view to it.
    binder_.bind(background_picture, &DS_2D_Light::settings_changed);
}

DS_2D_Light::~DS_2D_Light() = default;

void DS_2D_Light::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_2D_Light::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_2D_Light", current_version, *this); }

void DS_2D_Light::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

// One list serves reading, writing and describing, so a field added here reaches all three. A new
// field needs a since value of its own, with current_version raised to match, or older records
// would be read as if they held it.
void DS_2D_Light::fields(params::FieldList& f)
{
    f.link("picture", background_picture, params::KeyKind::Picture, {.since = 2});
    // The camera is a record of its own inside this one.
    f.hook({.read = [this](document::RecordReader& in) { camera.copy_from(*in.read_fixed<DSM_Camera>()); },
            .write = [this](DS_IOF_Virtual& out) { camera.write(out); },
            .describe =
                [this](params::FieldVisitor& fields) {
                    fields.group("camera", [this](params::FieldVisitor& inner) { camera.describe(inner); });
                }},
           {.since = 3});
}

// Refits the shared view from the layer's target size, the picture's size and the back buffer's.
// The result replaces whatever was computed there before, by this layer or another. own_target is
// true only on the way in from push_target().
void DS_2D_Light::recompute_view(std::int32_t mode, bool own_target)
{
    gfx::Device* device = resources::current_device();
    const gfx::SurfaceDesc bb = back_buffer_of(device);
    scene::shared_view().recompute(device, width_, height_, quad_.picture.width, quad_.picture.height, mode, own_target, bb.width,
                                   bb.height);
}

// Tells the stage where the fitted picture lies, in back buffer pixels. With a target of 800 x
// 600, a back buffer of 1600 x 1200 and a fitted rectangle at (0, 75) of 800 x 450, both ratios
// are 2 and the corners run from (0, 150) to (1600, 1050).
void DS_2D_Light::publish_scene_reference()
{
    // Sizes are raised to at least 1, since w and h are divisors below and a layer may be asked
    // before it has a size or a picture.
    const float w = static_cast<float>(std::max(width_, 1)), h = static_cast<float>(std::max(height_, 1));
    const gfx::SurfaceDesc bb = back_buffer_of(resources::current_device());
    const float bw = bb.width != 0 ? static_cast<float>(bb.width) : w;
    const float bh = bb.height != 0 ? static_cast<float>(bb.height) : h;
    const scene::FittedRect f = scene::fit_picture(w, h, static_cast<float>(std::max(quad_.picture.width, 1u)),
                                                   static_cast<float>(std::max(quad_.picture.height, 1u)));
    const float l = f.left * bw / w, t = f.top * bh / h, r = (f.left + f.width) * bw / w, b = (f.top + f.height) * bh / h;
    stage::SceneReference ref;
    ref.back_buffer_per_target_x = bw / w;
    ref.back_buffer_per_target_y = bh / h;
    // Corners in triangle strip order: top left, top right, bottom left, bottom right.
    ref.fitted = {{{l, t}, {r, t}, {l, b}, {r, b}}};
    // The picture's true size, not the raised one used for fitting, so a missing picture reports 0
    // x 0.
    ref.width = static_cast<std::int32_t>(quad_.picture.width);
    ref.height = static_cast<std::int32_t>(quad_.picture.height);
    stage::set_scene_reference(ref);
}

// Puts this layer's fit back into the shared view, using the mode remembered in layer_mode_ rather
// than the one another layer may have left there.
void DS_2D_Light::select_view()
{
    recompute_view(layer_mode_, false);
    publish_scene_reference();
}

// Makes the layer work at another target's size until pop_target(). Pushing 256 x 256 on an 800 x
// 600 layer stacks (800, 600) and sets width_ and height_ to 256. The scene reference is not
// published again, so it goes on describing the layer's usual target.
void DS_2D_Light::push_target(std::uint32_t width, std::uint32_t height, std::int32_t mode)
{
    // Read before recompute_view() below replaces the view's mode.
    push_mode_ = scene::shared_view().mode();
    size_stack_.emplace_back(width_, height_);
    width_ = static_cast<std::int32_t>(width);
    height_ = static_cast<std::int32_t>(height);
    recompute_view(mode, true);
}

// With an empty stack the size stays as it is, but the view is still recomputed in the remembered
// mode.
void DS_2D_Light::pop_target()
{
    if (!size_stack_.empty()) {
        std::tie(width_, height_) = size_stack_.back();
        size_stack_.pop_back();
    }
    recompute_view(push_mode_, false);
}

// Looks up the background texture and builds the quad that shows it. Without a manager the record
// stays empty, with no texture and a size of 0 x 0, which draw_own_picture() answers with a black
// screen. The view is not refitted here: set_size() or select_view() has to follow, since both use
// the new picture's size.
void DS_2D_Light::prepare_after_loading()
{
    TextureRecord picture;
    if (DS_DocResManager* manager = resources::current_resource_manager())
        picture = DS_DocResManager::first_texture(manager->textures(background_picture.key()));
    quad_.build(resources::current_device(), std::move(picture));
    // Opaque black, the colour of the bars that finish() draws.
    scene::shared_view().set_bar_colour(0xFF000000);
}

// Sets the states that the draw methods take for granted, then has the manager and the target pair
// make their device objects again. It has to run after each device reset, because a reset returns
// the states to the device's defaults.
void DS_2D_Light::restore_device_objects()
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    using gfx::RenderState;
    using gfx::SamplerState;
    using gfx::TextureStageState;
    // Nothing is depth tested, so what is drawn later covers what was drawn earlier and draw order
    // alone decides what is in front.
    device->set_render_state(RenderState::ZEnable, 0);
    device->set_render_state(RenderState::ZWriteEnable, 0);
    device->set_render_state(RenderState::Lighting, 0);
    device->set_sampler_state(0, SamplerState::MinFilter, static_cast<std::uint32_t>(gfx::TextureFilter::Linear));
    device->set_sampler_state(0, SamplerState::MagFilter, static_cast<std::uint32_t>(gfx::TextureFilter::Linear));
    // Mirroring reflects the picture past its edges. With linear filtering, wrapping would blend
    // in texels from the opposite edge along the border.
    device->set_sampler_state(0, SamplerState::AddressU, static_cast<std::uint32_t>(gfx::TextureAddress::Mirror));
    device->set_sampler_state(0, SamplerState::AddressV, static_cast<std::uint32_t>(gfx::TextureAddress::Mirror));
    device->set_texture_stage_state(0, TextureStageState::TexCoordIndex, 0);
    device->set_texture_stage_state(1, TextureStageState::TexCoordIndex, 1);
    // The texture's colour passes unchanged; the second argument counts only once a draw switches
    // the operation to Modulate.
    device->set_texture_stage_state(0, TextureStageState::ColorOp, u(gfx::TextureOp::SelectArg1));
    device->set_texture_stage_state(0, TextureStageState::ColorArg1, gfx::ta::texture);
    device->set_texture_stage_state(0, TextureStageState::ColorArg2, gfx::ta::diffuse);
    // A disabled stage ends the texture cascade, so only stage 0 contributes.
    device->set_texture_stage_state(1, TextureStageState::ColorOp, u(gfx::TextureOp::Disable));
    // Only the factors are set here; blending itself is switched on by the draws that need it.
    device->set_render_state(RenderState::SrcBlend, static_cast<std::uint32_t>(gfx::Blend::SrcAlpha));
    device->set_render_state(RenderState::DestBlend, static_cast<std::uint32_t>(gfx::Blend::InvSrcAlpha));
    if (DS_DocResManager* manager = resources::current_resource_manager()) manager->on_reset_device();
    // The pair is made at the back buffer's size, so a change of that size needs a new pair.
    const gfx::SurfaceDesc bb = device->back_buffer_desc();
    (void)pair_.create(*device, bb.width, bb.height);
}

// The counterpart of restore_device_objects(): the layer lets go of its own targets, then the
// manager is told that the device is lost.
void DS_2D_Light::release_device_objects()
{
    release_shown_objects();
    if (DS_DocResManager* manager = resources::current_resource_manager()) manager->on_lost_device();
}

void DS_2D_Light::release_shown_objects()
{
    pair_.release();
    // It may refer to a texture of the pair just released.
    background_texture_ = nullptr;
}

void DS_2D_Light::hand_over_scene_targets(DS_2D_Light& next)
{
    // Handing over to itself would drop the background texture and have the pair take from itself.
    if (&next == this) return;
    // Both layers forget their background textures, because each may refer to a target of a pair
    // that is changing hands.
    background_texture_ = nullptr;
    next.background_texture_ = nullptr;
    next.pair_.take(pair_);
}

// Draws the bars around the fitted picture. Other modes than fit return at once, whatever bars the
// view holds.
void DS_2D_Light::finish()
{
    const scene::View2D& view = scene::shared_view();
    if (view.mode() != scene::picture_position::fit) return;
    for (const stage::ScreenQuad& bar : view.bars()) draw_coloured_screen_quad(bar);
}

// Draws the background picture through the shared view, or clears to black when there is none. It
// sets no stage states itself, so the picture is shown with those the earlier calls left behind.
void DS_2D_Light::draw_own_picture()
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    if (!quad_.picture.texture || quad_.picture.width == 0 || quad_.picture.height == 0) {
        // Nothing to show: a black screen rather than whatever the target held before.
        (void)device->clear(gfx::clear::target, 0xFF000000, 1.0f, 0);
        return;
    }
    scene::shared_view().apply(*device, quad_.frame);
    (void)device->set_texture(0, quad_.picture.texture.get());
    quad_.draw(*device);
}

// The camera works from the picture's size in pixels, and its result stays in the shared view
// until the next update. It has to be called before the frame's draws, which pick the camera up
// when they apply the view.
void DS_2D_Light::update(float time)
{
    scene::shared_view().set_camera(camera.update(time, static_cast<float>(quad_.picture.width), static_cast<float>(quad_.picture.height)));
}

// Keeps the mode it finds in the shared view, not layer_mode_, so the view has to be in this
// layer's mode when this is called.
void DS_2D_Light::set_size(std::int32_t width, std::int32_t height)
{
    width_ = width;
    height_ = height;
    recompute_view(scene::shared_view().mode(), false);
    publish_scene_reference();
}

void DS_2D_Light::set_picture_position(std::int32_t mode)
{
    layer_mode_ = mode;
    // Has to come before set_size(), which recomputes with the mode already in the view and would
    // otherwise bring back the old one.
    recompute_view(mode, false);
    set_size(width_, height_);
}

// Fills a quad given in screen coordinates, so no view is applied. Blending stays enabled
// afterwards and stage 0 stays at SelectArg1; a later draw that needs otherwise has to say so.
void DS_2D_Light::draw_coloured_screen_quad(const stage::ScreenQuad& quad)
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    using gfx::TextureStageState;
    device->set_render_state(gfx::RenderState::AlphaBlendEnable, 1);
    // The operations too: a sprite set before this one leaves stage 0 modulating, and the fade
    // must not square its own alpha.
    device->set_texture_stage_state(0, TextureStageState::ColorOp, u(gfx::TextureOp::SelectArg1));
    // If this were left modulating with diffuse as both arguments, a fade at alpha 0.5 would come
    // out at 0.5 x 0.5 = 0.25.
    device->set_texture_stage_state(0, TextureStageState::AlphaOp, u(gfx::TextureOp::SelectArg1));
    device->set_texture_stage_state(0, TextureStageState::ColorArg1, gfx::ta::diffuse);
    device->set_texture_stage_state(0, TextureStageState::AlphaArg1, gfx::ta::diffuse);
    (void)device->set_shader_program(nullptr);
    device->set_fvf(gfx::fvf::rhw_d);
    (void)device->draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad.data(), sizeof(stage::ScreenVertex));
    // Later draws expect the texture as the first argument; left at diffuse, they would show plain
    // vertex colour.
    device->set_texture_stage_state(0, TextureStageState::ColorArg1, gfx::ta::texture);
    device->set_texture_stage_state(0, TextureStageState::AlphaArg1, gfx::ta::texture);
}

void DS_2D_Light::draw_textured_screen_quad(const stage::TexturedScreenQuad& quad) { draw_screen_quad(quad, true); }

// Draws a textured quad in screen coordinates, over the target when blended and replacing it
// otherwise. The shader program and the colour operation are left as the caller set them.
void DS_2D_Light::draw_screen_quad(const stage::TexturedScreenQuad& quad, bool blended)
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    using gfx::TextureStageState;
    device->set_render_state(gfx::RenderState::AlphaBlendEnable, blended ? 1 : 0);
    device->set_render_state(gfx::RenderState::SrcBlend, static_cast<std::uint32_t>(gfx::Blend::SrcAlpha));
    device->set_render_state(gfx::RenderState::DestBlend, static_cast<std::uint32_t>(gfx::Blend::InvSrcAlpha));
    device->set_render_state(gfx::RenderState::ZEnable, 0);
    // The texture's alpha is scaled by the vertex alpha: 0.8 under a vertex alpha of 0.5 blends at
    // 0.4.
    device->set_texture_stage_state(0, TextureStageState::AlphaOp, u(gfx::TextureOp::Modulate));
    device->set_texture_stage_state(0, TextureStageState::AlphaArg1, gfx::ta::texture);
    device->set_texture_stage_state(0, TextureStageState::AlphaArg2, gfx::ta::diffuse);
    (void)device->set_texture(0, quad.texture);
    device->set_fvf(gfx::fvf::rhw_dt);
    (void)device->draw_primitive_up(gfx::PrimitiveType::TriangleStrip, 2, quad.vertices.data(), sizeof(stage::TexturedScreenVertex));
    // Back to the texture's alpha alone. The blend enable and factors stay as set above.
    device->set_texture_stage_state(0, TextureStageState::AlphaOp, u(gfx::TextureOp::SelectArg1));
}

// Draws a batch of sprites in one call, or in two when it has a second image. The states it
// changes are put back at the end, except that the colour operation is left at Modulate.
void DS_2D_Light::draw_sprite_array(const stage::SpriteBatch& batch)
{
    gfx::Device* device = resources::current_device();
    // A set whose image could not be made has nothing to show; nor has an empty one.
    if (device == nullptr || batch.texture == nullptr || batch.vertices == nullptr || batch.indices == nullptr || batch.triangle_count == 0)
        return;
    using gfx::RenderState;
    using gfx::TextureStageState;
    const auto blend = [](gfx::Blend b) { return static_cast<std::uint32_t>(b); };
    scene::shared_view().apply(*device, batch.frame);
    device->set_render_state(RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    device->set_render_state(RenderState::AlphaBlendEnable, 1);
    device->set_texture_stage_state(0, TextureStageState::ColorOp, u(gfx::TextureOp::Modulate));
    device->set_texture_stage_state(0, TextureStageState::ColorArg1, gfx::ta::texture);
    device->set_texture_stage_state(0, TextureStageState::ColorArg2, gfx::ta::diffuse);
    device->set_texture_stage_state(0, TextureStageState::AlphaOp, u(gfx::TextureOp::Modulate));
    device->set_texture_stage_state(0, TextureStageState::AlphaArg1, gfx::ta::texture);
    device->set_texture_stage_state(0, TextureStageState::AlphaArg2, gfx::ta::diffuse);
    // A second image always blends its first pass normally; otherwise mode 0 blends and any
    // other mode adds. The source factor stays the layer's source alpha.
    const bool additive = batch.second_texture == nullptr && batch.blend_mode != 0;
    // So mode 2 adds when the batch has one image, but with a second image the first pass blends
    // normally whatever the mode.
    device->set_render_state(RenderState::DestBlend, blend(additive ? gfx::Blend::One : gfx::Blend::InvSrcAlpha));
    (void)device->set_texture(0, batch.texture);
    (void)device->set_shader_program(nullptr);
    // The stride of 24 given below has to match the size of a vertex in this format.
    device->set_fvf(gfx::fvf::pct);
    (void)device->set_stream_source(0, batch.vertices, 0, 24);
    (void)device->set_indices(batch.indices);
    (void)device->draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 0, 0, batch.vertex_count, 0, batch.triangle_count);
    // Only the texture, the colour operation and perhaps the blend factor change; the view,
    // vertices and indices bound above serve again. Alpha still modulates, so the sprites' fading
    // applies to this pass too.
    if (batch.second_texture != nullptr) {
        // The second image shows its own colours under the sprites' alpha; mode 1 adds it.
        device->set_texture_stage_state(0, TextureStageState::ColorOp, u(gfx::TextureOp::SelectArg1));
        (void)device->set_texture(0, batch.second_texture);
        if (batch.blend_mode == 1) device->set_render_state(RenderState::DestBlend, blend(gfx::Blend::One));
        (void)device->draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 0, 0, batch.vertex_count, 0, batch.triangle_count);
    }
    // Undone here because later draws may rely on the usual destination factor and set only some
    // of these states.
    device->set_render_state(RenderState::AlphaBlendEnable, 0);
    device->set_render_state(RenderState::DestBlend, blend(gfx::Blend::InvSrcAlpha));
    device->set_texture_stage_state(0, TextureStageState::ColorOp, u(gfx::TextureOp::Modulate));
    device->set_texture_stage_state(0, TextureStageState::AlphaOp, u(gfx::TextureOp::SelectArg1));
}

namespace {

// Begin, every pass with one draw, end; the caller chose the technique and set the parameters.
template <class Draw>
void run_passes(media::Effect& effect, Draw&& draw)
{
    std::uint32_t passes = 0;
    // Nothing is drawn and end() is not called when begin() fails. A pass that fails to begin is
    // skipped alone, without end_pass(): if the second of three fails, the first and third are
    // still drawn.
    if (platform::failed(effect.begin(&passes, 0))) return;
    for (std::uint32_t i = 0; i < passes; ++i) {
        if (platform::failed(effect.begin_pass(i))) continue;
        draw();
        (void)effect.end_pass();
    }
    (void)effect.end();
}

}  // namespace

// Draws the batch once for each pass of the effect. The batch's textures and blend mode are not
// used here: the caller has to choose the technique and set the effect's parameters, images
// included, beforehand.
void DS_2D_Light::draw_sprite_array_with_effect(const stage::SpriteBatch& batch, media::Effect& effect)
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr || batch.vertices == nullptr || batch.indices == nullptr || batch.triangle_count == 0) return;
    scene::shared_view().apply(*device, batch.frame);
    (void)device->set_shader_program(nullptr);
    run_passes(effect, [&] {
        device->set_fvf(gfx::fvf::pct);
        (void)device->set_stream_source(0, batch.vertices, 0, 24);
        (void)device->set_indices(batch.indices);
        (void)device->draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 0, 0, batch.vertex_count, 0, batch.triangle_count);
    });
}

void DS_2D_Light::draw_outline(const stage::OutlineQuad& quad, bool selected, bool /*pulse*/)
{
    // The authoring tool's outline: the rectangle's edges in the quad's colour. Its pulsing
    // corner markers need point sprites and the tool's marker pictures, neither of which the
    // player has; a selected object shows its edges only through those markers.
    gfx::Device* device = resources::current_device();
    if (device == nullptr || selected) return;
    // The corners already stand where they belong, so the frame is the identity.
    scene::shared_view().apply(*device, core::Matrix::identity());
    // The quad comes in strip order, so taking the corners as 0, 1, 2, 3 would draw a diagonal.
    // The order 0, 1, 3, 2, 0 walks round the edge and closes it: five points, four lines.
    const std::array<stage::ColouredVertex, 5> edges{quad[0], quad[1], quad[3], quad[2], quad[0]};
    device->set_render_state(gfx::RenderState::AlphaBlendEnable, 1);
    device->set_texture_stage_state(0, gfx::TextureStageState::ColorOp, u(gfx::TextureOp::SelectArg1));
    device->set_texture_stage_state(0, gfx::TextureStageState::AlphaOp, u(gfx::TextureOp::SelectArg1));
    device->set_texture_stage_state(0, gfx::TextureStageState::ColorArg1, gfx::ta::diffuse);
    device->set_texture_stage_state(0, gfx::TextureStageState::AlphaArg1, gfx::ta::diffuse);
    (void)device->set_shader_program(nullptr);
    device->set_fvf(gfx::fvf::pd);
    (void)device->draw_primitive_up(gfx::PrimitiveType::LineStrip, 4, edges.data(), sizeof(stage::ColouredVertex));
    // Arguments and blending go back to what the textured draws expect.
    device->set_texture_stage_state(0, gfx::TextureStageState::ColorArg1, gfx::ta::texture);
    device->set_texture_stage_state(0, gfx::TextureStageState::AlphaArg1, gfx::ta::texture);
    device->set_render_state(gfx::RenderState::AlphaBlendEnable, 0);
}

namespace {

// The part's buffers and texture on the device; false when the part has nothing to draw.
bool bind_mesh_part(gfx::Device& device, const stage::MeshPart& part)
{
    const media::Mesh* mesh = part.mesh.get();
    // Checked before any state is touched, so callers can simply return on false with nothing to
    // undo.
    if (mesh == nullptr || mesh->face_count() == 0 || mesh->vertex_count() == 0 || part.instances.empty()) return false;
    // Sets up the view once for the whole part; draw_mesh_instances() and the double-sided draw
    // then replace only the world transform for each instance.
    scene::shared_view().apply(device, core::Matrix::identity());
    // Colour and alpha from the texture alone: the layer's own stage states, which a sprite
    // drawn before may have left modulating.
    using gfx::TextureStageState;
    device.set_texture_stage_state(0, TextureStageState::ColorOp, u(gfx::TextureOp::SelectArg1));
    device.set_texture_stage_state(0, TextureStageState::ColorArg1, gfx::ta::texture);
    device.set_texture_stage_state(0, TextureStageState::AlphaOp, u(gfx::TextureOp::SelectArg1));
    device.set_texture_stage_state(0, TextureStageState::AlphaArg1, gfx::ta::texture);
    (void)device.set_texture(0, part.texture.get());
    (void)device.set_shader_program(nullptr);
    // The stride of 32 below has to match the size of a vertex in this format.
    device.set_fvf(gfx::fvf::pnt);
    (void)device.set_stream_source(0, mesh->vertex_buffer().get(), 0, 32);
    (void)device.set_indices(mesh->index_buffer().get());
    return true;
}

// One draw for every instance frame, with its world through the view. `cull` gives the cull
// mode for a frame.
template <class Cull>
void draw_mesh_instances(gfx::Device& device, const stage::MeshPart& part, Cull&& cull)
{
    // Changes only the world transform and the cull mode between draws, so bind_mesh_part() has to
    // have succeeded first. The frame pointers are used unchecked and must not be null.
    const scene::View2D& view = scene::shared_view();
    for (const DS_Frame* frame : part.instances) {
        device.set_transform(gfx::TransformType::World, view.world_for(frame->world));
        device.set_render_state(gfx::RenderState::CullMode, static_cast<std::uint32_t>(cull(*frame)));
        (void)device.draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 0, 0, part.mesh->vertex_count(), 0, part.mesh->face_count());
    }
}

// The cull mode names the winding that is dropped. A frame marked counter_clockwise therefore
// drops the opposite winding from other frames, and opposite_cull() shows exactly the faces that
// this one hides.
gfx::Cull frame_cull(const DS_Frame& frame) { return frame.counter_clockwise ? gfx::Cull::CCW : gfx::Cull::CW; }
gfx::Cull opposite_cull(const DS_Frame& frame) { return frame.counter_clockwise ? gfx::Cull::CW : gfx::Cull::CCW; }

}  // namespace

// Draws the part's instances with one cull rule, then, for a two-sided part, all of them again
// with the opposite one. Three two-sided instances make six draws: three of one side, then three
// of the other. A one-sided part leaves the blend enable as it found it while drawing.
void DS_2D_Light::draw_mesh_part(const stage::MeshPart& part)
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr || !bind_mesh_part(*device, part)) return;
    if (part.two_sided) device->set_render_state(gfx::RenderState::AlphaBlendEnable, 1);
    draw_mesh_instances(*device, part, frame_cull);
    // Without a depth test the faces turned away come last, so a see-through part shows
    // its far side behind what is in front.
    if (part.two_sided) draw_mesh_instances(*device, part, opposite_cull);
    // The quad draws do not set a cull mode, so one left here could make them vanish.
    device->set_render_state(gfx::RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    device->set_render_state(gfx::RenderState::AlphaBlendEnable, 0);
}

// Unlike draw_mesh_part(), finishes both sides of an instance before going on to the next, so a
// later instance covers both sides of an earlier one. The order is fixed at CCW, then CW, and the
// frame's counter_clockwise flag is not consulted.
void DS_2D_Light::draw_double_sided_mesh_part(const stage::MeshPart& part)
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr || !bind_mesh_part(*device, part)) return;
    device->set_render_state(gfx::RenderState::AlphaBlendEnable, 1);
    const scene::View2D& view = scene::shared_view();
    const std::uint32_t vertices = part.mesh->vertex_count(), faces = part.mesh->face_count();
    for (const DS_Frame* frame : part.instances) {
        device->set_transform(gfx::TransformType::World, view.world_for(frame->world));
        for (const gfx::Cull cull : {gfx::Cull::CCW, gfx::Cull::CW}) {
            device->set_render_state(gfx::RenderState::CullMode, static_cast<std::uint32_t>(cull));
            (void)device->draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 0, 0, vertices, 0, faces);
        }
    }
    device->set_render_state(gfx::RenderState::CullMode, static_cast<std::uint32_t>(gfx::Cull::None));
    device->set_render_state(gfx::RenderState::AlphaBlendEnable, 0);
}

// Draws the quad once per pass in its own frame. No texture is bound here, so the effect has to
// have its images and parameters from the caller already.
void DS_2D_Light::draw_with_effect(const stage::PictureQuad& mesh, media::Effect& effect)
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    scene::shared_view().apply(*device, mesh.frame);
    (void)device->set_shader_program(nullptr);
    run_passes(effect, [&] { mesh.draw(*device); });
}

// The same for any indexed mesh. The vertex format and stride travel with the mesh and have to
// agree with each other.
void DS_2D_Light::draw_indexed_with_effect(const stage::IndexedMesh& mesh, media::Effect& effect)
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr || mesh.vertices == nullptr || mesh.indices == nullptr || mesh.triangle_count == 0) return;
    scene::shared_view().apply(*device, mesh.frame);
    (void)device->set_shader_program(nullptr);
    run_passes(effect, [&] {
        // Bound inside the pass, so each draw has its own format and buffers whatever beginning
        // the pass did to the device.
        device->set_fvf(mesh.fvf);
        (void)device->set_stream_source(0, mesh.vertices, 0, mesh.stride);
        (void)device->set_indices(mesh.indices);
        (void)device->draw_indexed_primitive(gfx::PrimitiveType::TriangleList, 0, 0, mesh.vertex_count, 0, mesh.triangle_count);
    });
}

// Gives effects the matrices that the other draws get through the view. The products run from
// world through view to projection, so the leftmost matrix acts first; swapping factors would
// change the result.
stage::ViewTransforms DS_2D_Light::view_transforms(const core::Matrix& frame) const
{
    const scene::View2D& view = scene::shared_view();
    const core::Matrix view_projection = view.view() * view.projection();
    stage::ViewTransforms out;
    out.world_view_projection = view.world_for(frame) * view_projection;
    // world_for(identity) off screen is exactly the mode's translation and scaling in front of
    // the picture matrix, which is what the view-projection carries there.
    const bool offscreen = view.mode() == scene::picture_position::offscreen;
    out.view_projection = (offscreen ? view.world_for(core::Matrix::identity()) : view.picture_matrix()) * view_projection;
    // Off screen the two ratios keep the defaults of ViewTransforms.
    if (!offscreen) {
        out.target_per_picture_x = view.target_per_fitted_width();
        out.target_per_picture_y = view.target_per_fitted_height();
    }
    return out;
}

// Starts drawing into the target pair with the view in off-screen mode. Every chain has to be
// closed by end_chain() before the next begins: a second begin would save the off-screen mode as
// the layer's own.
void DS_2D_Light::begin_chain()
{
    // Saved before the mode changes below; end_chain() returns to it.
    layer_mode_ = scene::shared_view().mode();
    if (gfx::Device* device = resources::current_device()) pair_.begin(*device);
    recompute_view(scene::picture_position::offscreen, false);
}

// Restores the layer's view and closes the pair, which it returns so that the caller can read the
// chain's last texture.
stage::RenderTargetPair& DS_2D_Light::end_chain(bool clear)
{
    recompute_view(layer_mode_, false);
    if (gfx::Device* device = resources::current_device()) {
        pair_.end(*device);
        // Comes after the pair has ended, so that it falls on the target drawn to next and not on
        // the chain's result.
        if (clear) (void)device->clear(gfx::clear::target | gfx::clear::zbuffer, 0xFF000000, 1.0f, 0);
    }
    return pair_;
}

// Called after each pass with the count of passes left, the finished one included. For three
// passes the calls get 3, 2 and 1: the first two step to the next target, and the last ends the
// chain without a clear. Each time background_texture_ becomes the input for what follows.
void DS_2D_Light::advance_chain(int passes_left)
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    if (passes_left > 1) {
        background_texture_ = pair_.next(*device);
    } else {
        background_texture_ = end_chain(false).current_texture();
    }
}

// Rebuilds the picture, then refits the view and publishes the reference, in that order because
// both depend on the new picture's size. The call is qualified to bypass any override: an override
// that ends by calling this step would otherwise recurse without end.
void DS_2D_Light::settings_changed()
{
    // The base part only: a kind's own preparation ends by calling this very step.
    DS_2D_Light::prepare_after_loading();
    set_size(width_, height_);
}
