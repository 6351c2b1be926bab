#include "scene/ds_slide_show_light.h"

#include <algorithm>

#include "document/record_writer.h"
#include "gfx/device.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "resources/picture_residency.h"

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
    f.hook({.read =
                [this](document::RecordReader& in) {
                    in.read_polymorphic_list(slides_);
                    in.read_list(min_record, [&] { sound_files_.push_back(in.read_fixed<DS_AudioFile>()); });
                },
            .write =
                [this](DS_IOF_Virtual& out) {
                    document::write_record_list(out, slides_);
                    document::write_record_list(out, sound_files_);
                }});
}

namespace {
resources::PictureResidency* current_residency()
{
    DS_DocResManager* manager = resources::current_resource_manager();
    return manager != nullptr ? &manager->residency() : nullptr;
}
}  // namespace

void DS_SlideShow_Light::prepare_after_loading()
{
    // One slide's pictures at a time: each holds its pixels while its slide is prepared (a
    // layer may read them then). Only the first slide, shown next, keeps its pictures and what
    // it made from them.
    resources::PictureResidency* residency = current_residency();
    for (std::uint32_t i = 0; i < slides_.size(); ++i) {
        if (residency != nullptr) residency->hold(i);
        {
            const resources::SlotInUse in_use(residency, i);
            slides_[i]->prepare_after_loading();
        }
        if (i == 0) continue;
        slides_[i]->release_shown_objects();
        if (residency != nullptr) residency->release(i);
    }
}

void DS_SlideShow_Light::set_picture_position(std::int32_t mode)
{
    for (const auto& slide : slides_) {
        if (slide->layer) slide->layer->set_picture_position(mode);
    }
}

void DS_SlideShow_Light::activate(std::uint32_t index, int previous)
{
    DS_SlideContainer& slide = *slides_[index];
    DS_SlideContainer* before =
        previous >= 0 && static_cast<std::uint32_t>(previous) != index ? slides_[static_cast<std::size_t>(previous)].get() : nullptr;
    resources::PictureResidency* residency = current_residency();
    if (gfx::Device* device = resources::current_device()) {
        draws_at_change_before_ = draws_at_change_;
        draws_at_change_ = device->stats().draws;
    }
    // Whatever the worker has not brought back yet is made now: the slide shows complete.
    if (residency != nullptr) residency->hold(index);
    if (before != nullptr) {
        // The screen-sized targets go on to the new layer; the rest of what the slide made
        // for drawing goes until it is shown again.
        if (before->layer && slide.layer) before->layer->hand_over_scene_targets(*slide.layer);
        before->release_shown_objects();
    }
    {
        const resources::SlotInUse in_use(residency, index);
        if (slide.layer) {
            if (gfx::Device* device = resources::current_device()) {
                const gfx::SurfaceDesc bb = device->back_buffer_desc();
                if (bb.width != 0) slide.layer->set_size(static_cast<std::int32_t>(bb.width), static_cast<std::int32_t>(bb.height));
            }
            slide.layer->reset_activation_state();
            slide.layer->restore_device_objects();
        }
        slide.restore_object_device_objects();
    }
    if (residency == nullptr) return;
    if (before != nullptr) residency->release(static_cast<std::uint32_t>(previous));
    // The next slide's pictures are asked for once this one has settled (advance).
    next_requested_ = slides_.size() < 2 || next_slide_ == index;
}

void DS_SlideShow_Light::follow_back_buffer_size(DS_2D_Light& layer)
{
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    const gfx::SurfaceDesc bb = device->back_buffer_desc();
    const auto w = static_cast<std::int32_t>(bb.width);
    const auto h = static_cast<std::int32_t>(bb.height);
    if (w == 0 || (w == layer.width() && h == layer.height())) return;
    layer.set_size(w, h);
    const std::uint32_t colour = fade_quad_[0].colour;
    fade_quad_ = stage::make_screen_quad(0, 0, static_cast<float>(w), static_cast<float>(h), colour);
}

int DS_SlideShow_Light::index_at(float time) const
{
    if (slides_.empty()) return -1;
    if (!current_) return 0;
    if (slides_.size() >= 2 && time - slide_start_ > static_cast<float>(current_->cycle_seconds())) return static_cast<int>(next_slide_);
    return current_index_;
}

void DS_SlideShow_Light::advance(float time)
{
    if (slides_.empty()) return;
    if (!current_) {
        current_ = slides_.front();
        current_index_ = 0;
        slide_start_ = time - static_cast<float>(current_->fade_in.value());
        activate(0, -1);
        float w = 1, h = 1;
        if (gfx::Device* device = resources::current_device()) {
            const gfx::SurfaceDesc bb = device->back_buffer_desc();
            w = static_cast<float>(bb.width);
            h = static_cast<float>(bb.height);
        }
        fade_quad_ = stage::make_screen_quad(0, 0, w, h, 0x00000000);
    } else if (slides_.size() >= 2) {
        if (time - slide_start_ > static_cast<float>(current_->cycle_seconds())) {
            const int previous = current_index_;
            current_index_ = static_cast<int>(next_slide_);
            current_ = slides_[next_slide_];
            slide_start_ = time;
            next_slide_ = next_slide_ + 1 >= slides_.size() ? 0 : next_slide_ + 1;
            activate(static_cast<std::uint32_t>(current_index_), previous);
        } else if (resources::PictureResidency* residency = current_residency()) {
            // The worker decodes the next slide's pictures a while into this one: started at
            // the change, its decoding would take processor time from the frames around the
            // change, the slowest of the slide (activation, first draws). What it has
            // finished goes up a band a frame.
            const float settled = std::min(prefetch_delay, static_cast<float>(current_->cycle_seconds()) / 2.0f);
            if (!next_requested_ && time - slide_start_ >= settled) {
                // Programs neither this slide nor the one before drew with go as well, with
                // what the slide before let go of: their memory goes back once the next
                // slide's pictures are up.
                if (gfx::Device* device = resources::current_device()) (void)device->release_programs_unused_since(draws_at_change_before_);
                residency->prefetch(next_slide_);
                next_requested_ = true;
            }
            (void)residency->upload_next();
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
    // Fully faded, the fade quad covers everything the slide would draw with opaque black, so
    // the frame is black whatever the slide holds. That is the first frame of every slide that
    // fades in, which already carries the slide's activation (and, where the scale adapts, a
    // reset to the slide's scale): drawing the slide's pixels under the black would make it
    // the slowest frame of the change for nothing. Its draws are rehearsed instead (each its
    // first primitive, touching one pixel), and the frame cleared: what a renderer does at a state's first draw (compiling its
    // code, making a program let go of) then falls on this black frame, not on the first that
    // shows the slide. Drawing changes no slide's state.
    gfx::Device* device = resources::current_device();
    const bool black = (fade_quad_[0].colour >> 24) == 0xFFu;
    if (black && device == nullptr) return;
    if (black) device->set_rehearsal(true);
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
    if (black) {
        device->set_rehearsal(false);
        (void)device->clear(gfx::clear::target, 0xFF000000, 1.0f, 0);
    }
}

void DS_SlideShow_Light::release_device_objects()
{
    for (const auto& slide : slides_) slide->release_device_objects();
}

void DS_SlideShow_Light::restore_device_objects()
{
    // Only the slide shown makes its objects again; the others do when they are activated.
    if (!current_) return;
    const resources::SlotInUse in_use(current_residency(), static_cast<std::uint32_t>(current_index_));
    if (current_->layer) {
        current_->layer->restore_device_objects();
        follow_back_buffer_size(*current_->layer);
    }
    current_->restore_object_device_objects();
}
