// Index
//   1. Values: constant, named, computed, selected
//   2. Checking what a pass uses
//   3. Saving and setting states
#include "media/effect_binary_techniques.h"

#include "media/effect.h"
#include "media/effect_state_table.h"
#include "media/preshader.h"
#include "gfx/shader.h"

#include <algorithm>
#include <bit>

namespace media {

using platform::Result;
namespace results = platform::results;

namespace {

// --- 1. Values ----------------------------------------------------------------------------------

// Where a state's value comes from when the pass begins: a parameter (its own constant, the one
// it names, or the element of that one an expression selects), or an expression's result.
struct Value {
    // At most one of the two pointers is set. With neither set, as after a selector that points
    // outside its array, word() gives zeros.
    EffectParameters::Handle param = nullptr;
    const Preshader* computed = nullptr;

    // The index may run past the value. A parameter that is missing, not numeric, or too short
    // gives 0, so a float4 read as a 4x4 matrix leaves words 4 to 15 zero.
    [[nodiscard]] std::uint32_t word(const EffectParameters& params, std::uint32_t i, bool as_float) const
    {
        if (computed) return state_word(computed->output(i), as_float);
        if (!param || !is_numeric(param->param_class) || i >= param->word_count) return 0;
        return params.state_word_at(param, i, as_float);
    }
};

// Evaluates the state's expression against the parameters as they are now, so it has to run each
// time a state is set. The result owns nothing: it points into the state or the parameter model,
// and a computed value holds until the same expression is evaluated again.
Value value_of(const EffectState& state, const EffectParameters& params)
{
    if (state.expression) {
        state.expression->evaluate(params);
        // Without a source parameter the expression's output is the value itself; with one, its
        // first output is an index into that parameter's elements.
        if (!state.source_param) return {nullptr, state.expression.get()};
        const float chosen = state.expression->output(0);
        const EffectParameter& array = *state.source_param;
        // The negated comparison also catches NaN, whose conversion to an integer would be
        // undefined. With four elements, 3.9 truncates to element 3, while 4.0 and -0.5 select
        // nothing and give an empty value.
        if (!(chosen >= 0.0f) || array.elements == 0 || chosen >= static_cast<float>(array.children.size())) return {};
        return {&array.children[static_cast<std::size_t>(chosen)], nullptr};
    }
    // A named parameter takes precedence over the state's own constant.
    return {state.source_param ? state.source_param : state.value.get(), nullptr};
}

// The sampler parameter a Sampler[n] state binds: the one it names, or its own inline block.
const EffectParameter* sampler_of(const EffectState& state)
{
    const EffectParameter* p = state.source_param ? state.source_param : state.value.get();
    // An array of samplers does not qualify, since elements is 0 for a single parameter. check()
    // turns a null result into a refusal, which is why save_state() and set() can dereference it
    // without a test.
    return p && is_sampler(p->type) && p->elements == 0 ? p : nullptr;
}

// --- 2. Checking --------------------------------------------------------------------------------

// Empty when the device can do what `state` asks; otherwise why not.
std::string check(const EffectState& state, const EffectParameters& params, bool in_sampler)
{
    const EffectStateInfo* info = effect_state_info(state.operation);
    const std::string name = effect_state_name(state.operation);
    // The table lookup can fail, so this test has to stand before the first use of info. Later,
    // save_state() and set() dereference the same lookup untested and rely on this refusal.
    if (!info) return name + " is not one this engine knows";
    const bool sampler_kind = info->kind == EffectStateKind::Sampler || info->kind == EffectStateKind::SamplerTexture;
    // States in a sampler_state block get their stage from whatever binds the block, and a pass's
    // own states have no such stage, so neither may stand in the other's place. This also refuses
    // a Sampler[n] inside a block, which keeps the recursion below one level deep.
    if (sampler_kind != in_sampler) return name + (in_sampler ? " in a sampler_state block" : " outside a sampler_state block");
    switch (info->kind) {
    case EffectStateKind::Light: return name + ": lights are not supported (the device cannot read them back to restore them)";
    case EffectStateKind::VertexShader:
    case EffectStateKind::PixelShader: {
        const EffectParameter* p = state.source_param ? state.source_param : state.value.get();
        const ParamType wanted = info->kind == EffectStateKind::VertexShader ? ParamType::VertexShader : ParamType::PixelShader;
        // When an expression selects the shader, source_param is the whole array, so the type
        // tested is the array's and not that of the element picked later.
        if (!p || p->type != wanted)
            return name + ": the value is not a " + (info->kind == EffectStateKind::VertexShader ? "vertex" : "pixel") + " shader";
        return {};
    }
    case EffectStateKind::Transform:
        if (state.index != 0) return name + "[" + std::to_string(state.index) + "]: the device has one world matrix";
        return {};
    case EffectStateKind::TextureStage:
        if (state.index >= static_cast<std::uint32_t>(gfx::max_texture_stages))
            return name + ": stage " + std::to_string(state.index) + " out of range";
        return {};
    case EffectStateKind::SamplerBinding: {
        if (state.index >= static_cast<std::uint32_t>(gfx::max_samplers))
            return name + ": sampler " + std::to_string(state.index) + " out of range";
        const EffectParameter* sampler = sampler_of(state);
        if (!sampler) return name + ": the value is not a sampler";
        // The block's states go through the same function with in_sampler set, and the first
        // complaint is the one reported.
        for (const EffectState& s : sampler->sampler_states)
            if (std::string why = check(s, params, true); !why.empty()) return why;
        return {};
    }
    default: return {};
    }
}

}  // namespace

// The shader objects a parameter (every element) or a state's value refers to.
template <class Visit>
void for_each_shader_object(const EffectParameters& params, const EffectParameter* p, Visit visit)
{
    // A null parameter or one of another type visits nothing, so callers can pass a state's value
    // without looking at its kind first.
    if (!p || (p->type != ParamType::VertexShader && p->type != ParamType::PixelShader)) return;
    // A single parameter has elements 0, which max() turns into one visit of element 0; an array
    // of three visits 0, 1 and 2.
    for (std::uint32_t e = 0; e < std::max<std::uint32_t>(1, p->elements); ++e)
        visit(params.object_of(p, e), p->type == ParamType::VertexShader);
}

// Keeps the addresses of the device and the parameters, so both must outlive this object. shaders_
// gets one slot per object number here and is not resized afterwards, which keeps vertex_ and
// pixel_, pointers into it, valid.
BinaryTechniques::BinaryTechniques(gfx::Device& device, std::vector<EffectTechniqueDesc> techniques, const EffectParameters& params)
    : device_(&device), params_(&params), techniques_(std::move(techniques)), shaders_(params.object_count())
{
}

// Works in two stages: the states are checked without touching the device, then the shaders are
// made. The other methods skip these checks and depend on an object existing only when both stages
// passed.
std::unique_ptr<BinaryTechniques> BinaryTechniques::create(gfx::Device& device, std::vector<EffectTechniqueDesc> techniques,
                                                           const EffectParameters& params, std::string& error)
{
    if (techniques.empty()) {
        error = "the effect has no technique";
        return nullptr;
    }
    // Has to run before the techniques are moved into the new object below. The first refused
    // state ends the search.
    for (const EffectTechniqueDesc& technique : techniques)
        for (std::size_t p = 0; p < technique.passes.size(); ++p)
            for (const EffectState& state : technique.passes[p].states)
                if (std::string why = check(state, params, false); !why.empty()) {
                    // The pass is named by its position, counted from 0.
                    error = "technique " + technique.name + ", pass " + std::to_string(p) + ": " + why;
                    return nullptr;
                }
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<BinaryTechniques> made(new BinaryTechniques(device, std::move(techniques), params));
    // On failure the half-built object is destroyed here, together with the shaders it had already
    // made.
    if (!made->load_shaders(params, error)) return nullptr;
    return made;
}

// Makes every shader the passes may bind, and finds the parameters its constant table names.
bool BinaryTechniques::load_shaders(const EffectParameters& params, std::string& error)
{
    // Four registers are 16 floats, enough for a shader constant state to send a 4x4 matrix even
    // when no shader binds a constant.
    std::uint32_t widest = 4;
    const auto load = [&](std::uint32_t object, bool vertex) {
        if (object == 0 || object >= shaders_.size()) return true;  // no shader: fixed function
        const EffectObject& source = params.object(object);
        LoadedShader& shader = shaders_[object];
        // Passes can share a shader object. One that is already made is left as it is, so its
        // bindings are not appended a second time. An object without tokens keeps an empty slot.
        if (source.shader.empty() || shader.vertex || shader.pixel) return true;
        std::string why;
        // Looked for before creation, so tokens with a preshader are turned down without reaching
        // the device.
        if (comment_block(source.shader, fourcc('P', 'R', 'E', 'S')))
            why = "it computes constants on the CPU (a preshader)";
        else if (vertex)
            (void)device_->create_vertex_shader(source.shader, shader.vertex, &why);
        else
            (void)device_->create_pixel_shader(source.shader, shader.pixel, &why);
        // Success is judged by the pointers, not by the discarded results. That also covers the
        // preshader branch, where no creation was tried and both pointers are still null.
        if (!shader.vertex && !shader.pixel) {
            error = std::string(vertex ? "vertex" : "pixel") + " shader " + std::to_string(object) + ": " + (why.empty() ? "refused" : why);
            return false;
        }
        // A shader without a constant table gets no bindings, so upload_constants() has nothing to
        // load for it.
        if (const auto ctab = comment_block(source.shader, fourcc('C', 'T', 'A', 'B'))) {
            auto constants = read_constant_table(*ctab, why);
            if (!constants) {
                error = "shader " + std::to_string(object) + ": " + why;
                return false;
            }
            for (ShaderConstant& c : *constants) {
                const auto param = params.find(c.name);
                if (!param) continue;  // D3DX binds only the constants the effect declares
                // A sampler's register serves as the device's sampler stage. With eight samplers,
                // register 7 with a count of 1 ends at 8 and passes; with a count of 2 it ends at
                // 9 and is refused. A count of 0 is taken as 1.
                if (c.set == RegisterSet::Sampler &&
                    (vertex || !is_sampler(param->type) ||
                     c.first_register + std::max<std::uint32_t>(1, c.register_count) > static_cast<std::uint32_t>(gfx::max_samplers))) {
                    error = "shader " + std::to_string(object) + ": sampler '" + c.name + "' is not one this device can bind";
                    return false;
                }
                // upload_constants() indexes the shared register arrays by register number, so
                // they must reach the end of the highest range: first register 10 with 3 registers
                // needs 13, or 52 floats. This reads c before the next line moves it away.
                widest = std::max(widest, c.first_register + c.register_count);
                shader.bindings.push_back({std::move(c), param});
            }
        }
        return true;
    };
    // Only what a pass can bind: a shader array's other elements may hold what the device refuses.
    bool ok = true;
    // Once a load fails, ok stays false and the remaining objects are skipped, so error keeps the
    // message of the first failure.
    for (const EffectTechniqueDesc& technique : techniques_)
        for (const EffectPassDesc& pass : technique.passes)
            for (const EffectState& state : pass.states)
                for_each_shader_object(params, state.source_param ? state.source_param : state.value.get(),
                                       [&](std::uint32_t o, bool v) { ok = ok && load(o, v); });
    // Sized after the loop, when widest is final, with four components per register.
    float_registers_.assign(std::size_t{widest} * 4, 0.0f);
    int_registers_.assign(std::size_t{widest} * 4, 0);
    return ok;
}

// The index is not checked; it must be below count().
std::uint32_t BinaryTechniques::passes(std::size_t technique) const
{
    return static_cast<std::uint32_t>(techniques_[technique].passes.size());
}

// Counts over every technique, not just one: the pass states, the states in the sampler blocks
// they bind, and those in the blocks reached through the shaders' constant tables. A Sampler[0]
// state whose block holds three states adds four.
std::size_t BinaryTechniques::state_count() const
{
    std::size_t count = 0;
    for (const EffectTechniqueDesc& technique : techniques_)
        for (const EffectPassDesc& pass : technique.passes)
            for (const EffectState& state : pass.states) {
                ++count;
                if (const EffectParameter* sampler = sampler_of(state)) count += sampler->sampler_states.size();
            }
    for (const LoadedShader& shader : shaders_)
        for (const Binding& b : shader.bindings)
            if (b.constant.set == RegisterSet::Sampler) count += b.param->sampler_states.size();
    return count;
}

// Uses the full total, which cannot be lower than the number of transforms because each transform
// state is counted in it.
std::size_t BinaryTechniques::transform_count() const { return state_count(); }

// --- 3. Saving and setting ----------------------------------------------------------------------

void BinaryTechniques::save_state(const EffectState& state, const EffectParameters& params, EffectStateSaver& saver,
                                  std::uint32_t sampler) const
{
    const EffectStateInfo& info = *effect_state_info(state.operation);  // checked at creation
    switch (info.kind) {
    case EffectStateKind::Render: saver.save_render_state(static_cast<gfx::RenderState>(info.number)); break;
    case EffectStateKind::TextureStage:
        saver.save_texture_stage_state(state.index, static_cast<gfx::TextureStageState>(info.number));
        break;
    case EffectStateKind::Sampler: saver.save_sampler_state(sampler, static_cast<gfx::SamplerState>(info.number)); break;
    case EffectStateKind::Transform: saver.save_transform(static_cast<gfx::TransformType>(info.number)); break;
    case EffectStateKind::SamplerBinding:
        // The block's states carry no stage of their own, so the index of the binding state is
        // handed down as theirs.
        for (const EffectState& s : sampler_of(state)->sampler_states) save_state(s, params, saver, state.index);
        break;
    case EffectStateKind::VertexShader:
    case EffectStateKind::PixelShader:
        // Whichever element a selector picks, its samplers' states are saved.
        for_each_shader_object(params, state.source_param ? state.source_param : state.value.get(), [&](std::uint32_t object, bool) {
            if (object >= shaders_.size()) return;
            // Here the stage comes from the sampler's register in the constant table, matching
            // what upload_constants() passes to set().
            for (const Binding& b : shaders_[object].bindings)
                if (b.constant.set == RegisterSet::Sampler)
                    for (const EffectState& s : b.param->sampler_states) save_state(s, params, saver, b.constant.first_register);
        });
        break;
    // Sampler textures and shader constant states end here and pass nothing to the saver.
    default: break;
    }
}

// Walks every pass of the technique, so one call covers passes applied later. The final 0 is never
// used as a stage, because check() refuses sampler states that stand directly in a pass.
void BinaryTechniques::save(std::size_t technique, EffectStateSaver& saver) const
{
    for (const EffectPassDesc& pass : techniques_[technique].passes)
        for (const EffectState& state : pass.states) save_state(state, *params_, saver, 0);
}

// The sampler argument matters just for states inside a sampler_state block; other kinds take
// their stage or register from state.index or need none.
void BinaryTechniques::set(const EffectState& state, EffectParameters& params, std::uint32_t sampler)
{
    const EffectStateInfo& info = *effect_state_info(state.operation);
    switch (info.kind) {
    case EffectStateKind::Render:
        device_->set_render_state(static_cast<gfx::RenderState>(info.number), value_of(state, params).word(params, 0, info.is_float));
        break;
    case EffectStateKind::TextureStage:
        device_->set_texture_stage_state(state.index, static_cast<gfx::TextureStageState>(info.number),
                                         value_of(state, params).word(params, 0, info.is_float));
        break;
    case EffectStateKind::Sampler:
        device_->set_sampler_state(sampler, static_cast<gfx::SamplerState>(info.number),
                                   value_of(state, params).word(params, 0, info.is_float));
        break;
    case EffectStateKind::SamplerTexture: (void)device_->set_texture(sampler, params.texture(value_of(state, params).param)); break;
    case EffectStateKind::SamplerBinding:
        for (const EffectState& s : sampler_of(state)->sampler_states) set(s, params, state.index);
        break;
    case EffectStateKind::Transform: {
        const Value value = value_of(state, params);
        core::Matrix m;
        // Fills the matrix row by row, so word 6 lands in m[1][2]. The words are float bits, hence
        // the bit_cast; a numeric conversion would turn the bit pattern into a huge number.
        for (std::uint32_t i = 0; i < 16; ++i) m.m[i / 4][i % 4] = std::bit_cast<float>(value.word(params, i, true));
        device_->set_transform(static_cast<gfx::TransformType>(info.number), m);
        break;
    }
    case EffectStateKind::VertexShader:
    case EffectStateKind::PixelShader: {
        const std::uint32_t object = params.object_of(value_of(state, params).param);
        // Object 0 has a slot that load_shaders() leaves empty, so it binds a null shader and
        // returns to fixed function.
        const LoadedShader* shader = object < shaders_.size() ? &shaders_[object] : nullptr;
        if (info.kind == EffectStateKind::VertexShader) {
            device_->set_vertex_shader(shader ? shader->vertex.get() : nullptr);
            // Remembered for apply(), which uploads the constants later. A slot without a shader
            // counts as none.
            vertex_ = shader && shader->vertex ? shader : nullptr;
        } else {
            device_->set_pixel_shader(shader ? shader->pixel.get() : nullptr);
            pixel_ = shader && shader->pixel ? shader : nullptr;
        }
        break;
    }
    case EffectStateKind::VertexShaderConstant:
    case EffectStateKind::PixelShaderConstant: {
        const Value value = value_of(state, params);
        const std::uint32_t count =
            value.param && !value.computed ? value.param->word_count : (value.computed ? value.computed->output_size() : 0);
        // Rounds up to whole registers: 5 words give (5 + 3) / 4 = 2, and a parameter's missing
        // three floats are sent as 0. The minimum keeps the loop below inside float_registers_.
        const std::uint32_t registers = std::min<std::uint32_t>((count + 3) / 4, static_cast<std::uint32_t>(float_registers_.size() / 4));
        for (std::uint32_t i = 0; i < registers * 4; ++i) float_registers_[i] = std::bit_cast<float>(value.word(params, i, true));
        if (info.kind == EffectStateKind::VertexShaderConstant)
            device_->set_vertex_shader_constant_f(state.index, float_registers_.data(), registers);
        else
            device_->set_pixel_shader_constant_f(state.index, float_registers_.data(), registers);
        break;
    }
    default: break;
    }
}

// The register arrays are scratch space shared by both shaders: each constant is written and sent
// before the next one may overwrite it. Sampler bindings set device states instead.
void BinaryTechniques::upload_constants(const LoadedShader& shader, EffectParameters& params)
{
    // A slot holds a vertex or a pixel shader, so this one test picks the device call for every
    // binding.
    const bool vertex = shader.vertex != nullptr;
    for (const Binding& b : shader.bindings) {
        const ShaderConstant& c = b.constant;
        std::uint32_t reg = c.first_register;
        switch (c.set) {
        case RegisterSet::Float4:
            // load_registers() moves reg past the registers it filled, and the difference from
            // first_register is the count sent. A constant at register 4 with 3 registers stops at
            // 7 at the latest.
            load_registers(params, b.param, float_registers_.data(), reg, c.first_register + c.register_count);
            if (vertex)
                device_->set_vertex_shader_constant_f(c.first_register, &float_registers_[c.first_register * 4], reg - c.first_register);
            else
                device_->set_pixel_shader_constant_f(c.first_register, &float_registers_[c.first_register * 4], reg - c.first_register);
            break;
        case RegisterSet::Int4:
            load_registers(params, b.param, int_registers_.data(), reg, c.first_register + c.register_count);
            if (vertex)
                device_->set_vertex_shader_constant_i(c.first_register, &int_registers_[c.first_register * 4], reg - c.first_register);
            else
                device_->set_pixel_shader_constant_i(c.first_register, &int_registers_[c.first_register * 4], reg - c.first_register);
            break;
        case RegisterSet::Bool: {
            // One BOOL per register.
            const std::uint32_t n = std::min(c.register_count, is_numeric(b.param->param_class) ? b.param->word_count : 0u);
            // Packed from index 0, unlike the cases above, so the device call gets the start of
            // the array. Any nonzero word becomes 1; a parameter that is not numeric gives n = 0.
            for (std::uint32_t i = 0; i < n; ++i) int_registers_[i] = params.words(b.param)[i] != 0 ? 1 : 0;
            if (vertex)
                device_->set_vertex_shader_constant_b(c.first_register, int_registers_.data(), n);
            else
                device_->set_pixel_shader_constant_b(c.first_register, int_registers_.data(), n);
            break;
        }
        case RegisterSet::Sampler:
            for (const EffectState& s : b.param->sampler_states) set(s, params, c.first_register);
            break;
        }
    }
}

Result BinaryTechniques::apply(std::size_t technique, std::uint32_t pass, EffectParameters& params)
{
    // Cleared first, so a pass that binds no shader of one kind does not upload constants for the
    // previous pass's shader.
    vertex_ = pixel_ = nullptr;
    for (const EffectState& state : techniques_[technique].passes[pass].states) set(state, params, 0);
    // Runs after the whole state list, so the order of states in the pass does not matter: where a
    // constant state and a shader's own constant share a register, the latter is written last.
    if (vertex_) upload_constants(*vertex_, params);
    if (pixel_) upload_constants(*pixel_, params);
    return results::ok;
}

void BinaryTechniques::finish(std::uint32_t begin_flags)
{
    // With either flag the shaders stay bound as the last pass left them; otherwise both stages
    // return to fixed function.
    if ((begin_flags & (effect_begin::do_not_save_state | effect_begin::do_not_save_shader_state)) != 0) return;
    device_->set_vertex_shader(nullptr);
    device_->set_pixel_shader(nullptr);
}

}  // namespace media
