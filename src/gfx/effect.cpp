// Index
//   1. Program text: parameter declarations, shared GLSL and the pass's programs
//   2. Creation and compilation
//   3. Parameters
//   4. Running the passes, saving and restoring state
//   5. Device loss
#include "gfx/effect.h"

#include "gfx/media_diagnostics.h"

#include <algorithm>

namespace gfx {

using platform::Result;
namespace results = platform::results;

// Runs shader effects: a parsed description becomes one device program per pass, and named
// parameter values are kept on the CPU and copied into those programs. Creation parses, assigns
// sampler stages and compiles; drawing then goes begin, begin_pass, end_pass, end. begin_pass
// saves and sets the pass's states, uploads the parameters and publishes the pass through
// active_pass_, which makes the setters write straight to the program as well. end puts the saved
// states back. Losing the device drops the programs but keeps the parameter values, so a reset
// only has to compile again.
struct Effect::Param {
    // Points into desc_.params, so that vector must not be changed once the constructor has run.
    const EffectParamDesc* desc;
    std::vector<float> values;        // floats_of(desc) values, zero unless initialised
    std::shared_ptr<Texture> texture;
    std::uint32_t stage = 0;          // texture parameters: the sampler stage they are bound to
};

// One pass as the device runs it. uniform_of_param runs parallel to params_, so both must keep the
// same order and length; upload finds its entry by the parameter's position.
struct Effect::CompiledPass {
    const PassDesc* desc;
    std::shared_ptr<ShaderProgram> program;  // null while the device is lost
    std::vector<int> uniform_of_param;       // per parameter, -1 when the program does not use it
};

namespace {

// --- 1. Program text -------------------------------------------------------------------------

std::string declaration(const EffectParamDesc& param)
{
    const char* type = "float";
    switch (param.type) {
    case EffectParamType::Float: type = "float"; break;
    case EffectParamType::Float2: type = "vec2"; break;
    case EffectParamType::Float3: type = "vec3"; break;
    case EffectParamType::Float4: type = "vec4"; break;
    case EffectParamType::Float4x4: type = "mat4"; break;
    case EffectParamType::Texture: type = "sampler2D"; break;
    }
    std::string line = "uniform ";
    line.append(type).append(" ").append(param.name);
    if (param.array_size > 0) line.append("[").append(std::to_string(param.array_size)).append("]");
    return line.append(";\n");
}

// The text of one stage: every parameter as a uniform, the shared GLSL, the stage's program,
// each with #line so that compiler messages name lines of the effect file. An author's vertex
// program runs inside ours, which then moves the position by half a pixel as the
// fixed-function stage does, so both put pixel centres where Direct3D 9 puts them.
std::string stage_source(const EffectDesc& desc, const std::string& program, int program_line, bool vertex)
{
    // The parameter declarations come before the first #line, so they do not shift the line
    // numbers reported for the author's text.
    std::string source;
    for (const EffectParamDesc& param : desc.params) source += declaration(param);
    // The rename also covers the shared GLSL, and it has to be undone before the wrapper below
    // defines the real main.
    if (vertex) source += "#define main vl_effect_main\n";
    if (!desc.shared_glsl.empty())
        source += "#line " + std::to_string(desc.shared_glsl_line) + "\n" + desc.shared_glsl + "\n";
    source += "#line " + std::to_string(program_line) + "\n" + program + "\n";
    if (vertex) {
        source += "#undef main\n"
                  "void main() {\n"
                  "    vl_effect_main();\n"
                  "    gl_Position = vl_to_gl_pixel_centres(gl_Position);\n"
                  "}\n";
    }
    return source;
}

}  // namespace

// --- 2. Creation ------------------------------------------------------------------------------

Effect::Effect(Device& device, EffectDesc desc) : device_(&device), desc_(std::move(desc))
{
    // Texture parameters get stages 0, 1, 2 and so on in declaration order, other parameters being
    // skipped: float, texture, float, texture gives the textures stages 0 and 1. create has
    // already refused more textures than there are samplers, so each stage is in range.
    std::uint32_t stage = 0;
    params_.reserve(desc_.params.size());
    for (const EffectParamDesc& p : desc_.params) {
        Param param{&p, std::vector<float>(floats_of(p), 0.0f), nullptr, 0};
        // Floats beyond the end of the initialiser keep the zero they were constructed with.
        std::copy(p.initial.begin(), p.initial.end(), param.values.begin());
        if (p.type == EffectParamType::Texture) param.stage = stage++;
        params_.push_back(std::move(param));
    }
    // Counted over all techniques, not just the selected one, so the save lists have room
    // whichever technique is chosen. Since a state is saved once per begin, the total is an upper
    // bound and drawing never has to grow the lists.
    std::size_t render_states = 0, sampler_states = 0;
    for (const TechniqueDesc& technique : desc_.techniques)
        for (const PassDesc& pass : technique.passes) {
            render_states += pass.render_states.size();
            for (const SamplerDesc& sampler : pass.samplers) sampler_states += sampler.states.size();
        }
    saved_render_.reserve(render_states);
    saved_sampler_.reserve(sampler_states);
}

// Defined here because Param and CompiledPass are complete only in this file, and destroying the
// vectors needs their full types.
Effect::~Effect() = default;

// Works on a local effect and hands it over only when every step succeeded; on failure `out` is
// null, whatever it held before.
Result Effect::create(Device& device, std::span<const std::uint8_t> bytes, std::shared_ptr<Effect>& out,
                      std::string* diagnostic)
{
    out.reset();
    std::string error;
    auto desc = parse_effect(bytes, error);
    const std::size_t textures =
        desc ? std::count_if(desc->params.begin(), desc->params.end(),
                             [](const EffectParamDesc& p) { return p.type == EffectParamType::Texture; })
             : 0;
    // Must be checked before construction, since the constructor hands out stages without a limit
    // of its own.
    if (desc && textures > static_cast<std::size_t>(max_samplers))
        error = "more than " + std::to_string(max_samplers) + " texture parameters";
    std::shared_ptr<Effect> effect;
    if (desc && error.empty()) {
        // The constructor is private, so std::make_shared could not call it.
        effect.reset(new Effect(device, std::move(*desc)));
        if (!effect->compile(error)) effect.reset();
    }
    if (!effect) {
        report_media_problem("effect", error);
        if (diagnostic) *diagnostic = error;
        return invalid_data;
    }
    out = std::move(effect);
    return results::ok;
}

// Builds all passes of all techniques or none: the first failure empties passes_, which begin_pass
// and on_reset_device both read as having no programs. It replaces every CompiledPass, so
// active_pass_ must be null when it runs.
bool Effect::compile(std::string& diagnostic)
{
    passes_.clear();
    passes_.resize(desc_.techniques.size());
    for (std::size_t t = 0; t < desc_.techniques.size(); ++t) {
        const TechniqueDesc& technique = desc_.techniques[t];
        for (std::size_t p = 0; p < technique.passes.size(); ++p) {
            const PassDesc& pass = technique.passes[p];
            const std::string vertex =
                pass.vertex_program.empty() ? std::string() : stage_source(desc_, pass.vertex_program, pass.vertex_line, true);
            const std::string fragment = stage_source(desc_, pass.fragment_program, pass.fragment_line, false);
            CompiledPass compiled{&pass, nullptr, {}};
            std::string log;
            if (platform::failed(device_->create_shader_program(vertex, fragment, compiled.program, &log)) ||
                !compiled.program) {
                diagnostic = "technique " + technique.name + ", pass " + std::to_string(p) + " (line " +
                             std::to_string(pass.line) + "): " + (log.empty() ? "program does not compile" : log);
                passes_.clear();
                return false;
            }
            // Looked up once here so that drawing needs no search by uniform name. A parameter the
            // program does not use still gets an entry, which keeps the indices aligned with
            // params_.
            for (const Param& param : params_) compiled.uniform_of_param.push_back(compiled.program->uniform(param.desc->name));
            passes_[t].push_back(std::move(compiled));
        }
    }
    return true;
}

// --- 3. Parameters ----------------------------------------------------------------------------

Effect::Param* Effect::find(std::string_view name)
{
    // A linear search; if two parameters shared a name, the first would be found.
    for (Param& param : params_)
        if (param.desc->name == name) return &param;
    return nullptr;
}

void Effect::set_technique(std::string_view name)
{
    // There is no early exit, so with duplicate names the last match is selected. No match leaves
    // technique_ as it was.
    for (std::size_t t = 0; t < desc_.techniques.size(); ++t)
        if (desc_.techniques[t].name == name) technique_ = t;
}

std::string_view Effect::technique() const { return desc_.techniques[technique_].name; }

void Effect::set_float(std::string_view name, float value) { set_float_array(name, &value, 1); }

// All float setters end up here. Copies at most as many floats as the parameter holds: 16 values
// given to a four-float parameter write 4, and 2 values leave its last two unchanged.
void Effect::set_float_array(std::string_view name, const float* values, std::uint32_t count)
{
    Param* param = find(name);
    if (!param || param->values.empty() || !values) return;
    std::copy_n(values, std::min<std::size_t>(count, param->values.size()), param->values.begin());
    // Outside a pass the stored value is enough, because begin_pass uploads every parameter.
    if (active_pass_) upload(*param, *active_pass_);
}

void Effect::set_matrix(std::string_view name, const Matrix& matrix)
{
    // Relies on the matrix being 16 contiguous floats, row after row.
    set_float_array(name, &matrix.m[0][0], 16);
}

void Effect::set_texture(std::string_view name, std::shared_ptr<Texture> texture)
{
    Param* param = find(name);
    if (!param || param->desc->type != EffectParamType::Texture) return;
    param->texture = std::move(texture);
    if (active_pass_) upload(*param, *active_pass_);
}

// `param` must be an element of params_ itself and not a copy, because its address gives the index
// into uniform_of_param.
void Effect::upload(const Param& param, const CompiledPass& pass)
{
    const auto index = static_cast<std::size_t>(&param - params_.data());
    const int uniform = pass.uniform_of_param[index];
    // The texture is bound to its stage even when this program has no uniform for it; the uniform
    // only receives the stage number. A null texture clears the parameter's stage in the same way.
    if (param.desc->type == EffectParamType::Texture) {
        (void)device_->set_texture(param.stage, param.texture.get());
        if (uniform >= 0) pass.program->set_int(uniform, static_cast<std::int32_t>(param.stage));
        return;
    }
    // Matrices too: a program keeps them as the 16 floats of the engine's row-vector form.
    if (uniform >= 0) pass.program->set_floats(uniform, param.values.data(), param.values.size());
}

// --- 4. Passes --------------------------------------------------------------------------------

Result Effect::begin(std::uint32_t* passes, std::uint32_t flags)
{
    // A nested begin is refused before anything changes, so the outer one keeps its flags and
    // saved states.
    if (in_begin_) return results::invalid_call;
    in_begin_ = true;
    begin_flags_ = flags;
    saved_render_.clear();
    saved_sampler_.clear();
    if (passes) *passes = static_cast<std::uint32_t>(desc_.techniques[technique_].passes.size());
    return results::ok;
}

void Effect::save_render_state(std::uint32_t state)
{
    if ((begin_flags_ & effect_begin::do_not_save_state) != 0) return;
    // Only the first value seen since begin is kept. If a state is 1, pass 0 sets it to 2 and pass
    // 1 to 3, the second save finds the entry and end restores 1, not 2.
    for (const SavedState& saved : saved_render_)
        if (saved.state == state) return;
    // The capacity check keeps push_back from allocating during a draw.
    if (saved_render_.size() < saved_render_.capacity())
        saved_render_.push_back({0, state, device_->render_state(static_cast<RenderState>(state))});
}

void Effect::save_sampler_state(std::uint32_t stage, std::uint32_t state)
{
    // Either flag turns off sampler saving, whereas render states are skipped only by
    // do_not_save_state.
    if ((begin_flags_ & (effect_begin::do_not_save_state | effect_begin::do_not_save_sampler_state)) != 0) return;
    for (const SavedState& saved : saved_sampler_)
        if (saved.stage == stage && saved.state == state) return;
    if (saved_sampler_.size() < saved_sampler_.capacity())
        saved_sampler_.push_back({stage, state, device_->sampler_state(stage, static_cast<SamplerState>(state))});
}

Result Effect::begin_pass(std::uint32_t pass)
{
    // passes_ is empty after a failed rebuild, so this test must come before passes_ is indexed.
    if (!in_begin_ || active_pass_ || passes_.empty() || pass >= passes_[technique_].size()) return results::invalid_call;
    const CompiledPass& compiled = passes_[technique_][pass];
    if (!compiled.program) return results::invalid_call;  // the device is lost
    for (const StateValue& s : compiled.desc->render_states) {
        // Saving has to precede setting, or the effect's own value would be recorded as the one to
        // restore.
        save_render_state(s.state);
        device_->set_render_state(static_cast<RenderState>(s.state), s.value);
    }
    for (const SamplerDesc& sampler : compiled.desc->samplers) {
        // A sampler block names a texture parameter, and its states go to the stage that parameter
        // was given. A block whose name matches no parameter is skipped.
        const Param* param = find(sampler.texture);
        if (!param) continue;
        for (const StateValue& s : sampler.states) {
            save_sampler_state(param->stage, s.state);
            device_->set_sampler_state(param->stage, static_cast<SamplerState>(s.state), s.value);
        }
    }
    for (const Param& param : params_) upload(param, compiled);
    (void)device_->set_shader_program(compiled.program.get());
    // Set last, so a refused call leaves no active pass behind.
    active_pass_ = &compiled;
    return results::ok;
}

// Only closes the pass. Its states and program stay on the device, so the next pass starts from
// them, until end.
Result Effect::end_pass()
{
    if (!active_pass_) return results::invalid_call;
    active_pass_ = nullptr;
    return results::ok;
}

Result Effect::end()
{
    if (!in_begin_) return results::invalid_call;
    // Also closes a pass that was left open.
    active_pass_ = nullptr;
    in_begin_ = false;
    if ((begin_flags_ & (effect_begin::do_not_save_state | effect_begin::do_not_save_shader_state)) == 0)
        (void)device_->set_shader_program(nullptr);
    // With do_not_save_state the lists are empty and the loops do nothing.
    for (auto it = saved_render_.rbegin(); it != saved_render_.rend(); ++it)
        device_->set_render_state(static_cast<RenderState>(it->state), it->value);
    for (auto it = saved_sampler_.rbegin(); it != saved_sampler_.rend(); ++it)
        device_->set_sampler_state(it->stage, static_cast<SamplerState>(it->state), it->value);
    saved_render_.clear();
    saved_sampler_.clear();
    return results::ok;
}

// --- 5. Device loss ---------------------------------------------------------------------------

void Effect::on_lost_device()
{
    // Must come before the programs are released: end still talks to the device and clears
    // active_pass_, which points at one of these passes.
    if (in_begin_) (void)end();
    for (auto& technique : passes_)
        for (CompiledPass& pass : technique) pass.program.reset();
    // A default-pool texture set as a parameter (a render target the scene was drawn into)
    // would keep the device from being reset: it cannot outlive the reset anyway, and its
    // user sets it again each frame.
    for (Param& param : params_) {
        if (param.texture && param.texture->pool() == Pool::Default) param.texture.reset();
    }
}

void Effect::on_reset_device()
{
    // Empty means an earlier rebuild failed, so each later reset tries again. If every program is
    // still present, nothing is compiled.
    bool lost = passes_.empty();
    for (const auto& technique : passes_)
        for (const CompiledPass& pass : technique) lost = lost || !pass.program;
    if (!lost) return;
    std::string error;
    // A failure is only reported. The effect lives on without programs, and begin_pass refuses
    // until a later reset succeeds.
    if (!compile(error)) report_media_problem("effect", "after the device reset: " + error);
}

}  // namespace gfx
