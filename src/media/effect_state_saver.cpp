/*
 * Logs the device's current value of each state an effect is about to change and later writes the
 * log back. One round runs start, the save calls, the passes, then restore; the save calls must
 * come before the first pass, because they read the live value from the device. Word-sized states
 * share one list and transforms have their own, since their value is a matrix. reserve must have
 * run first: without capacity neither list accepts an entry.
 */
#include "media/effect_state_saver.h"

#include "media/effect.h"

namespace media {

void EffectStateSaver::reserve(std::size_t states, std::size_t transforms)
{
    saved_.reserve(states);
    transforms_.reserve(transforms);
}

void EffectStateSaver::start(std::uint32_t begin_flags)
{
    // Clearing a vector keeps its capacity, so the reserved room serves begin after begin.
    saved_.clear();
    transforms_.clear();
    save_ = (begin_flags & effect_begin::do_not_save_state) == 0;
    // do_not_save_state turns sampler saving off as well; the sampler flag alone leaves render and
    // stage states saved.
    save_samplers_ = save_ && (begin_flags & effect_begin::do_not_save_sampler_state) == 0;
}

bool EffectStateSaver::already(Kind kind, std::uint32_t unit, std::uint32_t state) const
{
    // The unit is part of the key: the same state on samplers 0 and 1 makes two entries.
    for (const Saved& s : saved_)
        if (s.kind == kind && s.unit == unit && s.state == state) return true;
    return false;
}

// Past the reserved room (which holds every state of every technique) nothing more is saved:
// running out would mean allocating on the frame path.
void EffectStateSaver::push(Kind kind, std::uint32_t unit, std::uint32_t state, std::uint32_t value)
{
    if (saved_.size() < saved_.capacity()) saved_.push_back({kind, unit, state, value});
}

void EffectStateSaver::save_render_state(gfx::RenderState state)
{
    const auto number = static_cast<std::uint32_t>(state);
    if (!save_ || already(Kind::Render, 0, number)) return;
    push(Kind::Render, 0, number, device_->render_state(state));
}

void EffectStateSaver::save_texture_stage_state(std::uint32_t stage, gfx::TextureStageState state)
{
    const auto number = static_cast<std::uint32_t>(state);
    if (!save_ || already(Kind::TextureStage, stage, number)) return;
    push(Kind::TextureStage, stage, number, device_->texture_stage_state(stage, state));
}

void EffectStateSaver::save_sampler_state(std::uint32_t sampler, gfx::SamplerState state)
{
    const auto number = static_cast<std::uint32_t>(state);
    if (!save_samplers_ || already(Kind::Sampler, sampler, number)) return;
    push(Kind::Sampler, sampler, number, device_->sampler_state(sampler, state));
}

void EffectStateSaver::save_transform(gfx::TransformType type)
{
    if (!save_) return;
    for (const SavedTransform& t : transforms_)
        if (t.type == type) return;
    if (transforms_.size() < transforms_.capacity()) transforms_.push_back({type, device_->transform(type)});
}

void EffectStateSaver::restore()
{
    // With saving turned off both lists are empty, so this writes nothing.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        switch (it->kind) {
        case Kind::Render: device_->set_render_state(static_cast<gfx::RenderState>(it->state), it->value); break;
        case Kind::TextureStage:
            device_->set_texture_stage_state(it->unit, static_cast<gfx::TextureStageState>(it->state), it->value);
            break;
        case Kind::Sampler: device_->set_sampler_state(it->unit, static_cast<gfx::SamplerState>(it->state), it->value); break;
        }
    }
    for (auto it = transforms_.rbegin(); it != transforms_.rend(); ++it) device_->set_transform(it->type, it->value);
    saved_.clear();
    transforms_.clear();
}

}  // namespace media
