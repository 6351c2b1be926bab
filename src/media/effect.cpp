// Index
//   1. Creation: by content, a compiled effect or a text one
//   2. Parameters by name
//   3. Running the passes
//   4. Device loss
#include "media/effect.h"

#include "media/effect_binary_reader.h"
#include "media/effect_binary_techniques.h"
#include "media/effect_format.h"
#include "media/effect_text_techniques.h"
#include "core/diagnostics.h"
#include "media/media_result.h"

namespace media {

using platform::Result;
namespace results = platform::results;

// --- 1. Creation ------------------------------------------------------------------------------

Effect::Effect(gfx::Device& device, EffectParameters params) : device_(&device), params_(std::move(params)), saver_(device) {}

Effect::~Effect() = default;

Result Effect::create(gfx::Device& device, std::span<const std::uint8_t> bytes, std::shared_ptr<Effect>& out, std::string* diagnostic)
{
    // Cleared first, so the caller holds no earlier effect when creation fails.
    out.reset();
    std::string error;
    std::shared_ptr<Effect> effect;
    if (EffectBinaryReader::recognises(bytes)) {
        if (auto desc = EffectBinaryReader::read(bytes, error)) {
            // The Effect is built before its techniques because they refer to its params_ member,
            // which must already sit at its final address. The constructor is private, hence new
            // instead of make_shared.
            effect.reset(new Effect(device, std::move(desc->parameters)));
            effect->techniques_ = BinaryTechniques::create(device, std::move(desc->techniques), effect->params_, error);
        }
        if (!error.empty()) error = "compiled effect: " + error;
    } else if (auto desc = parse_effect(bytes, error)) {
        // The parameters are taken from the description before the next line moves it away.
        effect.reset(new Effect(device, TextTechniques::parameters_of(*desc)));
        effect->techniques_ = TextTechniques::create(device, std::move(*desc), effect->params_, error);
    }
    // Covers both kinds of failure: unreadable bytes leave effect null, and techniques that could
    // not be made leave techniques_ null.
    if (!effect || !effect->techniques_) {
        core::report_media_problem("effect", error);
        if (diagnostic) *diagnostic = error;
        return invalid_data;
    }
    // Room for the saved states is set aside once here, so that begin does not have to allocate.
    effect->saver_.reserve(effect->techniques_->state_count(), effect->techniques_->transform_count());
    out = std::move(effect);
    return results::ok;
}

// --- 2. Parameters ----------------------------------------------------------------------------

void Effect::set_technique(std::string_view name)
{
    // There is no early exit, so if two techniques share a name the last one is selected.
    for (std::size_t t = 0; t < techniques_->count(); ++t)
        if (techniques_->name(t) == name) technique_ = t;
}

std::string_view Effect::technique() const { return techniques_->name(technique_); }

void Effect::changed(EffectParameters::Handle param)
{
    // Outside a pass nothing needs forwarding, since begin_pass applies the pass from params_ as
    // it then stands.
    if (active_pass_ != no_pass) techniques_->changed(technique_, active_pass_, params_, param);
}

void Effect::set_float(std::string_view name, float value) { set_float_array(name, &value, 1); }

void Effect::set_float_array(std::string_view name, const float* values, std::uint32_t count)
{
    const auto param = params_.find(name);
    // The running pass is told only about a value that was really stored.
    if (platform::succeeded(params_.set_float_array(param, values, count))) changed(param);
}

void Effect::set_matrix(std::string_view name, const core::Matrix& matrix)
{
    const auto param = params_.find(name);
    if (platform::succeeded(params_.set_matrix(param, matrix))) changed(param);
}

void Effect::set_texture(std::string_view name, std::shared_ptr<gfx::Texture> texture)
{
    const auto param = params_.find(name);
    if (platform::succeeded(params_.set_texture(param, std::move(texture)))) changed(param);
}

// --- 3. Passes --------------------------------------------------------------------------------

Result Effect::begin(std::uint32_t* passes, std::uint32_t flags)
{
    // A nested begin is refused before the saver is touched; starting it again would disturb what
    // the outer begin saved.
    if (in_begin_) return results::invalid_call;
    in_begin_ = true;
    begin_flags_ = flags;
    saver_.start(flags);
    // The flags must reach the saver before the technique hands it states to save.
    techniques_->save(technique_, saver_);
    if (passes) *passes = techniques_->passes(technique_);
    return results::ok;
}

Result Effect::begin_pass(std::uint32_t pass)
{
    if (!in_begin_ || active_pass_ != no_pass || pass >= techniques_->passes(technique_)) return results::invalid_call;
    if (platform::failed(techniques_->apply(technique_, pass, params_))) return results::invalid_call;
    // Recorded only after the pass was applied, so a failed begin_pass leaves no pass open and can
    // be tried again.
    active_pass_ = pass;
    return results::ok;
}

Result Effect::commit_changes()
{
    if (active_pass_ == no_pass) return results::invalid_call;
    return techniques_->apply(technique_, active_pass_, params_);
}

Result Effect::end_pass()
{
    if (active_pass_ == no_pass) return results::invalid_call;
    // Only the bookkeeping changes here. The pass's states stay on the device until end restores
    // the saved ones.
    active_pass_ = no_pass;
    return results::ok;
}

Result Effect::end()
{
    if (!in_begin_) return results::invalid_call;
    // Closes a pass that is still open, so end also works without end_pass.
    active_pass_ = no_pass;
    in_begin_ = false;
    // The techniques finish first, so the saved states are the last thing put on the device.
    techniques_->finish(begin_flags_);
    saver_.restore();
    return results::ok;
}

// --- 4. Device loss ---------------------------------------------------------------------------

void Effect::on_lost_device()
{
    // Leaves a begin that was cut short. Otherwise in_begin_ would stay set and the next begin
    // would be refused.
    if (in_begin_) (void)end();
    techniques_->on_lost_device();
    params_.release_default_pool_textures();
}

void Effect::on_reset_device()
{
    std::string error;
    // A failed rebuild is only reported; the effect object and its parameter values remain.
    if (!techniques_->on_reset_device(error)) core::report_media_problem("effect", "after the device reset: " + error);
}

}  // namespace media
