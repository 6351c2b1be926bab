// Index
//   1. Parameters and program text: declarations, shared GLSL and the pass's programs
//   2. Creation and compilation
//   3. Running the passes
#include "media/effect_text_techniques.h"

#include "media/effect.h"

#include <algorithm>
#include <bit>

namespace media {

using platform::Result;
namespace results = platform::results;

namespace {

// --- 1. Parameters and program text ------------------------------------------------------------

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
    std::string source;
    for (const EffectParamDesc& param : desc.params) source += declaration(param);
    // The macro renames the author's main to vl_effect_main and stands before the shared GLSL so
    // that it covers that text too. It must be undefined again below, or the wrapper's own main
    // would be renamed as well and the stage would have none.
    if (vertex) source += "#define main vl_effect_main\n";
    if (!desc.shared_glsl.empty()) source += "#line " + std::to_string(desc.shared_glsl_line) + "\n" + desc.shared_glsl + "\n";
    source += "#line " + std::to_string(program_line) + "\n" + program + "\n";
    if (vertex) {
        source +=
            "#undef main\n"
            "void main() {\n"
            "    vl_effect_main();\n"
            "    gl_Position = vl_to_gl_pixel_centres(gl_Position);\n"
            "}\n";
    }
    return source;
}

// A declaration as the parameter model describes it: floats are scalars, vectors or a 4 x 4
// row-major matrix, arrays have one child per element, a texture refers to an object of its own.
EffectParameter model_of(const EffectParamDesc& desc, std::uint32_t first_word)
{
    EffectParameter p;
    p.name = desc.name;
    p.first_word = first_word;
    if (desc.type == EffectParamType::Texture) {
        p.param_class = ParamClass::Object;
        p.type = ParamType::Texture;
        p.word_count = 1;
        return p;
    }
    p.type = ParamType::Float;
    p.rows = desc.type == EffectParamType::Float4x4 ? 4 : 1;
    switch (desc.type) {
    case EffectParamType::Float:
        p.param_class = ParamClass::Scalar;
        p.columns = 1;
        break;
    case EffectParamType::Float2:
        p.param_class = ParamClass::Vector;
        p.columns = 2;
        break;
    case EffectParamType::Float3:
        p.param_class = ParamClass::Vector;
        p.columns = 3;
        break;
    case EffectParamType::Float4:
        p.param_class = ParamClass::Vector;
        p.columns = 4;
        break;
    default:
        p.param_class = ParamClass::MatrixRows;
        p.columns = 4;
        break;
    }
    p.elements = desc.array_size;
    // parameters_of sizes the stored values with the same floats_of, so this window covers exactly
    // the words it appends.
    p.word_count = floats_of(desc);
    for (std::uint32_t e = 0; e < desc.array_size; ++e) {
        EffectParameter element = p;
        element.elements = 0;
        // For a float4[3] whose first word is 10, the elements start at 10, 14 and 18 with 4 words
        // each, so writing through one changes the array's own words.
        element.first_word = first_word + e * p.rows * p.columns;
        element.word_count = p.rows * p.columns;
        p.children.push_back(std::move(element));
    }
    return p;
}

}  // namespace

// Lays the parameters out in one word store, in declaration order. A float4, a texture and a float
// get first words 0, 4 and 5: four float words, one word holding object number 1, one float word.
// The result has one top-level parameter per declaration at the same index, which stage_of and
// upload rely on.
EffectParameters TextTechniques::parameters_of(const EffectDesc& desc)
{
    std::vector<EffectParameter> params;
    std::vector<std::uint32_t> words;
    std::vector<EffectObject> objects(1);  // object 0 is none, as in compiled effects
    for (const EffectParamDesc& d : desc.params) {
        const auto first = static_cast<std::uint32_t>(words.size());
        if (d.type == EffectParamType::Texture) {
            // The number is taken before emplace_back, so it is the index the new object gets.
            words.push_back(static_cast<std::uint32_t>(objects.size()));
            objects.emplace_back();
        } else {
            // A declaration with fewer initial values than floats keeps zeros in the rest.
            std::vector<float> values(floats_of(d), 0.0f);
            std::copy(d.initial.begin(), d.initial.end(), values.begin());
            for (float v : values) words.push_back(std::bit_cast<std::uint32_t>(v));
        }
        params.push_back(model_of(d, first));
    }
    return {std::move(params), std::move(words), std::move(objects)};
}

// --- 2. Creation ------------------------------------------------------------------------------

TextTechniques::TextTechniques(gfx::Device& device, EffectDesc desc, const EffectParameters& params)
    : device_(&device), desc_(std::move(desc))
{
    // Textures are numbered from 0 in declaration order; other parameters get a filler 0. Float,
    // texture, float4, texture gives 0, 0, 0, 1, so a stage means something only for a texture.
    std::uint32_t stage = 0;
    std::uint32_t widest = 0;
    for (const EffectParameter& p : params.all()) {
        // Pointers into params.all() are kept: that vector must outlive this object and must not
        // grow, or upload and changed would follow dangling handles.
        params_.push_back(&p);
        stages_.push_back(is_texture(p.type) ? stage++ : 0);
        widest = std::max(widest, p.word_count);
    }
    // Room for the widest parameter, so that upload copies any of them without allocating.
    scratch_.resize(widest);
}

std::unique_ptr<TextTechniques> TextTechniques::create(gfx::Device& device, EffectDesc desc, const EffectParameters& params,
                                                       std::string& error)
{
    // Counted before desc is moved from; the limit keeps each stage number the constructor hands
    // out below max_samplers.
    const auto textures =
        std::count_if(desc.params.begin(), desc.params.end(), [](const EffectParamDesc& p) { return p.type == EffectParamType::Texture; });
    if (textures > gfx::max_samplers) {
        error = "more than " + std::to_string(gfx::max_samplers) + " texture parameters";
        return nullptr;
    }
    std::unique_ptr<TextTechniques> techniques(new TextTechniques(device, std::move(desc), params));
    if (!techniques->compile(error)) return nullptr;
    return techniques;
}

// Builds the programs of all passes or none. It starts from an empty passes_, so it serves both
// creation and the rebuild after a lost device. Each compiled pass points into desc_, whose
// techniques must therefore not change while passes_ is in use.
bool TextTechniques::compile(std::string& error)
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
            if (platform::failed(device_->create_shader_program(vertex, fragment, compiled.program, &log)) || !compiled.program) {
                error = "technique " + technique.name + ", pass " + std::to_string(p) + " (line " + std::to_string(pass.line) +
                        "): " + (log.empty() ? "program does not compile" : log);
                // Dropping the passes already built leaves passes_ empty, which makes apply return
                // invalid_call and on_reset_device try the whole compile again.
                passes_.clear();
                return false;
            }
            // Stored in parameter order, so upload can use one index for the handle, the stage and
            // the uniform.
            for (const EffectParamDesc& param : desc_.params) compiled.uniform_of_param.push_back(compiled.program->uniform(param.name));
            passes_[t].push_back(std::move(compiled));
        }
    }
    return true;
}

// Read from the description, so the count holds while the programs are gone. The index is not
// checked.
std::uint32_t TextTechniques::passes(std::size_t technique) const
{
    return static_cast<std::uint32_t>(desc_.techniques[technique].passes.size());
}

// An upper bound: it adds up all techniques, though one begin saves the states of one and the
// saver skips repeats. Two passes with 3 render states and 2 sampler states each count (3 + 2) * 2
// = 10.
std::size_t TextTechniques::state_count() const
{
    std::size_t count = 0;
    for (const TechniqueDesc& technique : desc_.techniques)
        for (const PassDesc& pass : technique.passes) {
            count += pass.render_states.size();
            for (const SamplerDesc& sampler : pass.samplers) count += sampler.states.size();
        }
    return count;
}

// --- 3. Running the passes ------------------------------------------------------------------

std::uint32_t TextTechniques::stage_of(std::string_view texture) const
{
    for (std::size_t i = 0; i < desc_.params.size(); ++i)
        if (desc_.params[i].name == texture) return stages_[i];
    return 0;  // the parser checked that every sampler names a texture parameter
}

// Walks the same states with the same stage_of mapping as apply; a state added to apply must be
// saved here too, or restore would not put it back.
void TextTechniques::save(std::size_t technique, EffectStateSaver& saver) const
{
    for (const PassDesc& pass : desc_.techniques[technique].passes) {
        for (const StateValue& s : pass.render_states) saver.save_render_state(static_cast<gfx::RenderState>(s.state));
        for (const SamplerDesc& sampler : pass.samplers)
            for (const StateValue& s : sampler.states)
                saver.save_sampler_state(stage_of(sampler.texture), static_cast<gfx::SamplerState>(s.state));
    }
}

Result TextTechniques::apply(std::size_t technique, std::uint32_t pass, EffectParameters& params)
{
    // Both checks come before the first device call, so a refused pass leaves the device as it
    // was.
    if (passes_.empty()) return results::invalid_call;
    const CompiledPass& compiled = passes_[technique][pass];
    if (!compiled.program) return results::invalid_call;  // the device is lost
    for (const StateValue& s : compiled.desc->render_states) device_->set_render_state(static_cast<gfx::RenderState>(s.state), s.value);
    for (const SamplerDesc& sampler : compiled.desc->samplers)
        for (const StateValue& s : sampler.states)
            device_->set_sampler_state(stage_of(sampler.texture), static_cast<gfx::SamplerState>(s.state), s.value);
    // Each program has uniforms of its own, so all parameters are handed over for each pass, not
    // just the changed ones.
    for (std::size_t i = 0; i < params_.size(); ++i) upload(params, i, compiled);
    (void)device_->set_shader_program(compiled.program.get());
    return results::ok;
}

void TextTechniques::changed(std::size_t technique, std::uint32_t pass, const EffectParameters& params, EffectParameters::Handle param)
{
    if (passes_.empty()) return;
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (params_[i] == param) upload(params, i, passes_[technique][pass]);
}

// Hands one parameter to the pass. A texture is bound to its fixed stage even when the program has
// no uniform for it, and the uniform, if there is one, gets the stage number; numbers go through
// scratch_ as floats.
void TextTechniques::upload(const EffectParameters& params, std::size_t index, const CompiledPass& pass)
{
    const EffectParameters::Handle param = params_[index];
    const int uniform = pass.uniform_of_param[index];
    if (is_texture(param->type)) {
        (void)device_->set_texture(stages_[index], params.texture(param));
        if (uniform >= 0) pass.program->set_int(uniform, static_cast<std::int32_t>(stages_[index]));
        return;
    }
    if (uniform < 0) return;
    // Matrices too: a program keeps them as the 16 floats of the engine's row-vector form.
    for (std::uint32_t i = 0; i < param->word_count; ++i) scratch_[i] = params.float_at(param, i);
    pass.program->set_floats(uniform, scratch_.data(), param->word_count);
}

void TextTechniques::finish(std::uint32_t begin_flags)
{
    // Either flag is enough to leave the last pass's program bound.
    if ((begin_flags & (effect_begin::do_not_save_state | effect_begin::do_not_save_shader_state)) == 0)
        (void)device_->set_shader_program(nullptr);
}

void TextTechniques::on_lost_device()
{
    // Only the programs go; the slots stay, so apply finds a null program and refuses, and
    // on_reset_device sees what to rebuild.
    for (auto& technique : passes_)
        for (CompiledPass& pass : technique) pass.program.reset();
}

bool TextTechniques::on_reset_device(std::string& error)
{
    // A failed compile leaves passes_ empty, so that counts as lost and is tried again.
    bool lost = passes_.empty();
    for (const auto& technique : passes_)
        for (const CompiledPass& pass : technique) lost = lost || !pass.program;
    // One missing program rebuilds them all; with none missing the programs are kept and error is
    // not touched.
    return !lost || compile(error);
}

}  // namespace media
