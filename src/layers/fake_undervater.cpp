/*
 * Shows the finished slide through an underwater brush that the layer owns. The brush exists from
 * construction on, is loaded and advanced along with the layer, and releases its device objects
 * before the base does. At the end of the frame finish takes the scene texture from the render
 * chain, lets the brush draw it, and then hands over to the base.
 */
#include "layers/fake_undervater.h"

#include "gfx/device.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "params/param_io.h"
#include "scene/view_2d.h"
#include "resources/current.h"

FakeUndervater::FakeUndervater() : brush_(std::make_unique<DS_UnderwaterFX>()) {}

FakeUndervater::~FakeUndervater() = default;

void FakeUndervater::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void FakeUndervater::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"FakeUndervater", current_version, *this); }

void FakeUndervater::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void FakeUndervater::fields(params::FieldList& f)
{
    // Reading makes a new brush, so a reference obtained earlier from brush() no longer points to
    // a living object.
    f.hook({.read = [this](document::RecordReader& in) { brush_ = std::make_unique<DS_UnderwaterFX>(*in.read_fixed<DS_UnderwaterFX>()); },
            .write = [this](DS_IOF_Virtual& out) { brush_->write(out); },
            .describe =
                [this](params::FieldVisitor& fields) {
                    fields.group("brush", [this](params::FieldVisitor& inner) { brush_->describe(inner); });
                }},
           {.since = 2});
    // Version 1 holds only the brush's speed, on a clock twice as fast.
    f.hook({.read =
                [this](document::RecordReader& in) {
                    params::read_notify(in, brush_->speed);
                    // A record that ran out has supplied no old-clock value, so the halving is
                    // skipped. A stored 50 becomes 25 and keeps its former pace.
                    if (!in.ended()) brush_->speed.set_value(brush_->speed.value() / 2);
                }},
           {.until = 1});
    f.base<DS_2D_Light>(*this);
}

void FakeUndervater::prepare_after_loading()
{
    DS_2D_Light::prepare_after_loading();
    brush_->load_device_resources(nullptr);
}

void FakeUndervater::release_shown_objects()
{
    brush_->release_device_objects();
    DS_2D_Light::release_shown_objects();
}

void FakeUndervater::update(float time)
{
    DS_2D_Light::update(time);
    brush_->advance(time);
}

void FakeUndervater::finish()
{
    // Must come before either way of drawing: it ends the chain and keeps the scene's texture.
    background_texture_ = end_chain(false).current_texture();
    if (brush_->has_effect()) {
        brush_->draw(*this);
    } else if (gfx::Device* device = resources::current_device(); device != nullptr && background_texture_) {
        // No effect to wobble with: the scene as it is, rather than nothing.
        scene::shared_view().apply(*device, quad_.frame);
        device->set_texture_stage_state(0, gfx::TextureStageState::ColorOp, static_cast<std::uint32_t>(gfx::TextureOp::SelectArg1));
        device->set_texture_stage_state(0, gfx::TextureStageState::ColorArg1, gfx::ta::texture);
        // The scene replaces what is on the target, so its alpha must not let anything through.
        device->set_render_state(gfx::RenderState::AlphaBlendEnable, 0);
        (void)device->set_texture(0, background_texture_.get());
        quad_.draw(*device);
    }
    DS_2D_Light::finish();
}
