/*
 * Holds what the shader brushes share: the common record fields, the handover to a render object,
 * and the final feed and draw. create_render_object() wraps a copy of the description;
 * load_device_resources() must then supply effect and mask before feed_and_draw() can run.
 */
#include "brushes/ds_fx_constructor.h"

#include "brushes/ds_brush_obj.h"
#include "media/effect.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "stage/ds_abrender.h"

DS_FX_Constructor::DS_FX_Constructor(std::uint32_t speed_value, float speed_scale, std::int32_t effect_id)
    : speed(speed_value, speed_scale, 0.0f), effect_file(params::FileKey::authoring_resource(effect_id))
{
}

DS_FX_Constructor::~DS_FX_Constructor() = default;

void DS_FX_Constructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_FX_Constructor::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_FX_Constructor", current_version, *this); }

void DS_FX_Constructor::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_FX_Constructor::fields(params::FieldList& f)
{
    f.param("speed", speed, params::Apply::notify);
    f.param("technique_flag", technique_flag, params::Apply::stored);
    f.value("mask", mask_key);
    f.value("reserved_text", reserved_text);
    f.value("reserved_flag", reserved_flag);
    f.link("effect", effect_file, params::KeyKind::Effect);
    // feed_and_draw() divides by the size's output, hence the minimum of 1, which gives 0.02.
    f.param("size", size, params::Apply::notify, {.min = 1, .since = 2});
    f.base<DS_ABObj_Constructor>(*this);
}

std::unique_ptr<DS_ABObj> DS_FX_Constructor::create_render_object() const
{
    std::unique_ptr<DS_ABObj_Constructor> copy = clone();
    // The cast is unchecked: it relies on each kind's clone() returning its own type. Ownership
    // passes from copy straight into the new pointer.
    return std::make_unique<DS_BrushObj>(std::unique_ptr<DS_FX_Constructor>(static_cast<DS_FX_Constructor*>(copy.release())));
}

void DS_FX_Constructor::renew_identity()
{
    // Without a mask texture can_draw() is false until load_device_resources() brings another.
    mask_texture_.reset();
    mask_key = platform::new_guid();
    reserved_text.clear();
    reserved_flag = true;
}

void DS_FX_Constructor::load_device_resources(std::shared_ptr<gfx::Texture> mask)
{
    DS_DocResManager* resources = resources::current_resource_manager();
    // With no resource manager the effect becomes null, so has_effect() turns false instead of an
    // old effect staying in use.
    effect_ = resources != nullptr ? resources->effect(effect_file.key()) : nullptr;
    mask_texture_ = std::move(mask);
}

void DS_FX_Constructor::release_device_objects()
{
    if (effect_ != nullptr) effect_->set_texture("Background", nullptr);
}

void DS_FX_Constructor::feed_and_draw(DS_ABRender& layer)
{
    const std::uint32_t w = layer.picture_width(), h = layer.picture_height();
    if (h == 0) return;
    const auto aspect = static_cast<float>(static_cast<double>(w) / static_cast<double>(h));
    // A larger size shrinks both factors. For a 1920 x 1080 picture, size 50 (output 1.0) gives
    // (1.78, 1) and size 100 (output 2.0) gives (0.89, 0.5).
    const float scale = size.output();
    const float scale_xy[2] = {aspect / scale, 1.0f / scale};
    // Dereferenced unchecked, so callers need a loaded effect. Kinds set their own parameters
    // before calling, because the draw happens here.
    media::Effect& fx = *effect_;
    fx.set_technique(uses_scene() ? "MainFX" : "Main");
    fx.set_float_array("Scale", scale_xy, 2);
    fx.set_texture("Mask", mask_texture_);
    fx.set_texture("Background", layer.background_texture());
    layer.draw_with_effect(layer.full_screen_quad(), fx);
}
