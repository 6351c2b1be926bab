// Index
//   1. Values: constant, named, computed, selected
//   2. Checking what a pass uses
//   3. Saving and setting states
#include "gfx/effect_binary_techniques.h"

#include "gfx/effect_state_table.h"
#include "gfx/preshader.h"

#include <algorithm>
#include <bit>

namespace gfx {

using platform::Result;
namespace results = platform::results;

namespace {

// --- 1. Values ----------------------------------------------------------------------------------

// Where a state's value comes from when the pass begins: a parameter (its own constant, the one
// it names, or the element of that one an expression selects), or an expression's result.
struct Value {
    // At most one of the two pointers is set. With both null the value is missing, and word gives
    // 0 for it.
    EffectParameters::Handle param = nullptr;
    const Preshader* computed = nullptr;

    // Gives the i-th word in the form the device call wants. Parameters that are not numeric and
    // indices past word_count read as 0, so a state whose source is too short gets zeros and no
    // memory beyond it is read.
    [[nodiscard]] std::uint32_t word(const EffectParameters& params, std::uint32_t i, bool as_float) const
    {
        if (computed) return state_word(computed->output(i), as_float);
        if (!param || !is_numeric(param->param_class) || i >= param->word_count) return 0;
        return params.state_word_at(param, i, as_float);
    }
};

// Evaluates the expression, if there is one, so call it once per state and then read as many words
// as needed from the result. The Value only points at the parameter or expression and must not
// outlive them.
Value value_of(const EffectState& state, const EffectParameters& params)
{
    if (state.expression) {
        state.expression->evaluate(params);
        if (!state.source_param) return {nullptr, state.expression.get()};
        // With a source_param, the expression's first output is an index into that array and not
        // the value itself.
        const float chosen = state.expression->output(0);
        const EffectParameter& array = *state.source_param;
        // Written as !(chosen >= 0) so that NaN is refused along with negative numbers. For an
        // array of 4, 2.7 is cut to element 2, while 4.0 and -0.5 give the empty Value.
        if (!(chosen >= 0.0f) || array.elements == 0 || chosen >= static_cast<float>(array.children.size())) return {};
        return {&array.children[static_cast<std::size_t>(chosen)], nullptr};
    }
    return {state.source_param ? state.source_param : state.value.get(), nullptr};
}

// The sampler parameter a Sampler[n] state binds: the one it names, or its own inline block.
const EffectParameter* sampler_of(const EffectState& state)
{
    // Arrays of samplers are turned down, since a binding needs one definite block.
    const EffectParameter* p = state.source_param ? state.source_param : state.value.get();
    return p && is_sampler(p->type) && p->elements == 0 ? p : nullptr;
}

// --- 2. Checking --------------------------------------------------------------------------------

bool has_shader_code(const EffectParameters& params, const EffectParameter* p)
{
    if (!p) return false;
    // A parameter that is not an array has elements == 0 but still holds one shader, hence the
    // minimum of 1. In an array, a single element with code is enough, because which element gets
    // used may be decided only when the pass begins.
    for (std::uint32_t e = 0; e < std::max<std::uint32_t>(1, p->elements); ++e) {
        const auto* tokens = params.shader(p, e);
        if (tokens && !tokens->empty()) return true;
    }
    return false;
}

// Empty when the device can do what `state` asks; otherwise why not.
std::string check(const EffectState& state, const EffectParameters& params, bool in_sampler)
{
    // save_state and set later dereference this lookup without a test, so an unknown operation has
    // to be refused here.
    const EffectStateInfo* info = effect_state_info(state.operation);
    const std::string name = effect_state_name(state.operation);
    if (!info) return name + " is not one this engine knows";
    // Sampler states belong only inside a sampler_state block and all other kinds only outside it.
    // This also limits the recursion below to one level, as a binding inside a block is refused.
    const bool sampler_kind = info->kind == EffectStateKind::Sampler || info->kind == EffectStateKind::SamplerTexture;
    if (sampler_kind != in_sampler) return name + (in_sampler ? " in a sampler_state block" : " outside a sampler_state block");
    switch (info->kind) {
    case EffectStateKind::Light: return name + ": lights are not supported (the device cannot read them back to restore them)";
    case EffectStateKind::VertexShader:
    case EffectStateKind::PixelShader:
        // For a value picked from an array this looks at the whole array, not at the element the
        // expression would choose now.
        if (has_shader_code(params, state.source_param ? state.source_param : state.value.get()))
            return name + ": this device cannot run Direct3D shader code";
        return {};
    case EffectStateKind::VertexShaderConstant:
    case EffectStateKind::PixelShaderConstant: return name + ": this device has no shader constants";
    case EffectStateKind::Transform:
        if (state.index != 0) return name + "[" + std::to_string(state.index) + "]: the device has one world matrix";
        return {};
    case EffectStateKind::TextureStage:
        if (state.index >= static_cast<std::uint32_t>(max_texture_stages)) return name + ": stage " + std::to_string(state.index) + " out of range";
        return {};
    case EffectStateKind::SamplerBinding: {
        if (state.index >= static_cast<std::uint32_t>(max_samplers)) return name + ": sampler " + std::to_string(state.index) + " out of range";
        // save_state and set use sampler_of's result without a null test, which holds only because
        // a binding without a sampler is refused here.
        const EffectParameter* sampler = sampler_of(state);
        if (!sampler) return name + ": the value is not a sampler";
        for (const EffectState& s : sampler->sampler_states)
            if (std::string why = check(s, params, true); !why.empty()) return why;
        return {};
    }
    default: return {};
    }
}

}  // namespace

BinaryTechniques::BinaryTechniques(Device& device, std::vector<EffectTechniqueDesc> techniques)
    : device_(&device), techniques_(std::move(techniques))
{
}

// Stops at the first state that fails and reports it with a pass number counted from 0. Values are
// not judged, only whether the device has a place for each state. `error` is written only on
// failure.
std::unique_ptr<BinaryTechniques> BinaryTechniques::create(Device& device, std::vector<EffectTechniqueDesc> techniques,
                                                           const EffectParameters& params, std::string& error)
{
    if (techniques.empty()) {
        error = "the effect has no technique";
        return nullptr;
    }
    for (const EffectTechniqueDesc& technique : techniques)
        for (std::size_t p = 0; p < technique.passes.size(); ++p)
            for (const EffectState& state : technique.passes[p].states)
                if (std::string why = check(state, params, false); !why.empty()) {
                    error = "technique " + technique.name + ", pass " + std::to_string(p) + ": " + why;
                    return nullptr;
                }
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<BinaryTechniques>(new BinaryTechniques(device, std::move(techniques)));
}

std::uint32_t BinaryTechniques::passes(std::size_t technique) const
{
    // `technique` is not range-checked; the caller must keep it below count().
    return static_cast<std::uint32_t>(techniques_[technique].passes.size());
}

// An upper bound on what save can hand over, not an exact figure. A Sampler[n] binding with 3
// block states counts as 4, although the binding itself saves nothing, and a state set in two
// passes counts twice.
std::size_t BinaryTechniques::state_count() const
{
    std::size_t count = 0;
    for (const EffectTechniqueDesc& technique : techniques_)
        for (const EffectPassDesc& pass : technique.passes)
            for (const EffectState& state : pass.states) {
                ++count;
                if (const EffectParameter* sampler = sampler_of(state)) count += sampler->sampler_states.size();
            }
    return count;
}

// The same generous bound: there cannot be more transforms than states.
std::size_t BinaryTechniques::transform_count() const { return state_count(); }

// --- 3. Saving and setting ----------------------------------------------------------------------

void BinaryTechniques::save_state(const EffectState& state, EffectStateSaver& saver, std::uint32_t sampler) const
{
    // `sampler` matters only for states of a sampler block, where it is the stage to read.
    const EffectStateInfo& info = *effect_state_info(state.operation);  // checked at creation
    switch (info.kind) {
    case EffectStateKind::Render: saver.save_render_state(static_cast<RenderState>(info.number)); break;
    case EffectStateKind::TextureStage:
        saver.save_texture_stage_state(state.index, static_cast<TextureStageState>(info.number));
        break;
    case EffectStateKind::Sampler: saver.save_sampler_state(sampler, static_cast<SamplerState>(info.number)); break;
    case EffectStateKind::Transform: saver.save_transform(static_cast<TransformType>(info.number)); break;
    case EffectStateKind::SamplerBinding:
        // The binding's index becomes the stage for its whole block, so Sampler[2] saves the
        // block's states from stage 2.
        for (const EffectState& s : sampler_of(state)->sampler_states) save_state(s, saver, state.index);
        break;
    // Textures and shaders land here: they are not saved, so a texture set by a block is not put
    // back through the saver.
    default: break;
    }
}

// Covers all passes of the technique at once, so it has to run before the first apply; afterwards
// the device would already hold the effect's values. The 0 is a placeholder, since states outside
// a block do not use the sampler argument.
void BinaryTechniques::save(std::size_t technique, EffectStateSaver& saver) const
{
    for (const EffectPassDesc& pass : techniques_[technique].passes)
        for (const EffectState& state : pass.states) save_state(state, saver, 0);
}

// Mirrors save_state: a kind that changes a restorable device state here needs its matching case
// there, or the change outlasts the effect.
void BinaryTechniques::set(const EffectState& state, EffectParameters& params, std::uint32_t sampler)
{
    const EffectStateInfo& info = *effect_state_info(state.operation);
    switch (info.kind) {
    case EffectStateKind::Render:
        device_->set_render_state(static_cast<RenderState>(info.number), value_of(state, params).word(params, 0, info.is_float));
        break;
    case EffectStateKind::TextureStage:
        device_->set_texture_stage_state(state.index, static_cast<TextureStageState>(info.number),
                                         value_of(state, params).word(params, 0, info.is_float));
        break;
    case EffectStateKind::Sampler:
        device_->set_sampler_state(sampler, static_cast<SamplerState>(info.number), value_of(state, params).word(params, 0, info.is_float));
        break;
    case EffectStateKind::SamplerTexture:
        (void)device_->set_texture(sampler, params.texture(value_of(state, params).param));
        break;
    case EffectStateKind::SamplerBinding:
        for (const EffectState& s : sampler_of(state)->sampler_states) set(s, params, state.index);
        break;
    case EffectStateKind::Transform: {
        // Fetched once, so an expression is evaluated a single time for all 16 words.
        const Value value = value_of(state, params);
        Matrix m;
        // Words fill the matrix row by row: word 6 goes to m[1][2]. They arrive as float bits,
        // which bit_cast turns back without conversion. A missing value gives a matrix of zeros,
        // not the identity.
        for (std::uint32_t i = 0; i < 16; ++i) m.m[i / 4][i % 4] = std::bit_cast<float>(value.word(params, i, true));
        device_->set_transform(static_cast<TransformType>(info.number), m);
        break;
    }
    default: break;  // shaders set to NULL: the fixed-function pipeline stays
    }
}

// Sets the states in list order, so a later entry for the same state wins. Expressions are
// evaluated anew on each call and therefore see the current parameters. Neither index is checked
// here, and states from an earlier pass that this one does not mention stay in force.
Result BinaryTechniques::apply(std::size_t technique, std::uint32_t pass, EffectParameters& params)
{
    for (const EffectState& state : techniques_[technique].passes[pass].states) set(state, params, 0);
    return results::ok;
}

}  // namespace gfx
