#include "scene/ds_slide_show_light.h"

#include <algorithm>

#include "document/record_writer.h"
#include "gfx/device.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "resources/current.h"

namespace {
constexpr std::size_t min_record = document::RecordReader::kFrameBytes;
}

DS_SlideShow_Light::DS_SlideShow_Light() = default;
DS_SlideShow_Light::~DS_SlideShow_Light() = default;

void DS_SlideShow_Light::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_SlideShow_Light::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_SlideShow_Light", current_version, *this); }

void DS_SlideShow_Light::fields(params::FieldList& f)
{
    // Two lists of records, the slides and the sound files.
    f.hook({.read = [this](document::RecordReader& in) {
                in.read_polymorphic_list(slides_);
                in.read_list(min_record, [&] { sound_files_.push_back(in.read_fixed<DS_AudioFile>()); });
            },
            .write = [this](DS_IOF_Virtual& out) {
                document::write_record_list(out, slides_);
                document::write_record_list(out, sound_files_);
            }});
}

void DS_SlideShow_Light::prepare_after_loading()
{
    for (const auto& slide : slides_) slide->prepare_after_loading();
}

void DS_SlideShow_Light::set_picture_position(std::int32_t mode)
{
    for (const auto& slide : slides_) {
        if (slide->layer) slide->layer->set_picture_position(mode);
    }
}

void DS_SlideShow_Light::activate(DS_SlideContainer& slide)
{
    if (!slide.layer) return;
    if (gfx::Device* device = resources::current_device()) {
        const gfx::SurfaceDesc bb = device->back_buffer_desc();
        if (bb.width != 0) slide.layer->set_size(static_cast<std::int32_t>(bb.width), static_cast<std::int32_t>(bb.height));
    }
    slide.layer->reset_activation_state();
    slide.layer->restore_device_objects();
}

void DS_SlideShow_Light::advance(float time)
{
    if (slides_.empty()) return;
    if (!current_) {
        current_ = slides_.front();
        current_index_ = 0;
        slide_start_ = time - static_cast<float>(current_->fade_in.value());
        activate(*current_);
        float w = 1, h = 1;
        if (gfx::Device* device = resources::current_device()) {
            const gfx::SurfaceDesc bb = device->back_buffer_desc();
            w = static_cast<float>(bb.width);
            h = static_cast<float>(bb.height);
        }
        fade_quad_ = stage::make_screen_quad(0, 0, w, h, 0x00000000);
    } else if (slides_.size() >= 2) {
        const std::uint32_t cycle = current_->fade_in.value() + current_->display_time.value() + current_->fade_out.value();
        if (time - slide_start_ > static_cast<float>(cycle)) {
            current_index_ = static_cast<int>(next_slide_);
            current_ = slides_[next_slide_];
            slide_start_ = time;
            next_slide_ = next_slide_ + 1 >= slides_.size() ? 0 : next_slide_ + 1;
            activate(*current_);
        }
        const auto in = static_cast<float>(current_->fade_in.value());
        const auto shown = static_cast<float>(current_->display_time.value());
        const auto out = static_cast<float>(current_->fade_out.value());
        const float u = time - slide_start_;
        float fade = 0;
        // A zero-length fade never divides: its slide simply has no fade there.
        if (u < in) {
            fade = (in - u) / in;
        } else if (u > in + shown && out > 0) {
            fade = (u - in - shown) / out;
        }
        fade_ = std::clamp(fade, 0.0f, 1.0f);
        const auto alpha = static_cast<std::uint32_t>(fade_ * 255.0f);
        for (stage::ScreenVertex& v : fade_quad_) v.colour = alpha << 24;
    }
    current_->update(time);
}

void DS_SlideShow_Light::draw()
{
    if (!current_ || !current_->layer) return;
    DS_2D_Light& layer = *current_->layer;
    layer.select_view();
    int inputs = layer.needs_scene_input() ? 1 : 0;
    for (const auto& object : current_->objects) inputs += object->reads_scene() ? 1 : 0;
    if (inputs > 0) layer.begin_chain();
    layer.draw_own_picture();
    for (auto it = current_->objects.rbegin(); it != current_->objects.rend(); ++it) {
        DS_ABObj& object = **it;
        if (object.reads_scene()) layer.advance_chain(inputs--);
        object.draw(layer);
    }
    layer.finish();
    // A fade quad of alpha 0 (no fade now, or a single slide) would blend nothing over the
    // whole screen: leave it out.
    if ((fade_quad_[0].colour >> 24) != 0) layer.draw_coloured_screen_quad(fade_quad_);
}

void DS_SlideShow_Light::release_device_objects()
{
    for (const auto& slide : slides_) slide->release_device_objects();
}

void DS_SlideShow_Light::restore_device_objects()
{
    if (current_ && current_->layer) current_->layer->restore_device_objects();
    for (const auto& slide : slides_) slide->restore_object_device_objects();
}
