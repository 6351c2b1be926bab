// Fuzz target: compiled effects (fx_2_0) through the reader, then every expression evaluated and
// every parameter read through the getters, as a pass and the scene code would.
#include "media/effect_binary_reader.h"
#include "media/preshader.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Results are dropped, since running the expression is the whole check; states holding a plain
// value have no expression and are skipped.
void evaluate(media::EffectParameters& params, const std::vector<media::EffectState>& states)
{
    for (const media::EffectState& s : states)
        if (s.expression) s.expression->evaluate(params);
}

// Calls each accessor whatever the parameter's type, so mismatched reads are exercised too. The
// matrix written back is whatever the two matrix getters left.
void read_back(media::EffectParameters& params, const media::EffectParameter& p)
{
    float vector[4];
    core::Matrix matrix;
    std::int32_t i = 0;
    std::string_view text;
    (void)params.get_vector(&p, vector);
    (void)params.get_matrix(&p, matrix);
    (void)params.get_matrix_transpose(&p, matrix);
    (void)params.get_int(&p, i);
    (void)params.get_string(&p, text);
    (void)params.set_matrix(&p, matrix);
    // Sampler states hang off the parameter, so the pass loop below doesn't reach their
    // expressions.
    evaluate(params, p.sampler_states);
    for (const media::EffectParameter& child : p.children) read_back(params, child);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string error;
    auto desc = media::EffectBinaryReader::read(std::span(data, size), error);
    if (!desc) return 0;
    // Runs before the passes, so their expressions see parameters after the set_matrix
    // write-backs.
    for (const media::EffectParameter& p : desc->parameters.all()) read_back(desc->parameters, p);
    for (const media::EffectTechniqueDesc& technique : desc->techniques)
        for (const media::EffectPassDesc& pass : technique.passes) evaluate(desc->parameters, pass.states);
    return 0;
}
