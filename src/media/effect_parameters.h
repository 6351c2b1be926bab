// media/effect_parameters.h: the parameters of an effect, our stand-in for the parameter half of
// ID3DXBaseEffect.
//
// A parameter is a tree: an array has one child per element, a structure one per member, and
// any of them may carry annotations (parameters of their own). Every numeric value lives in one
// store of 32-bit words, as Direct3D keeps it: floats as their bits, ints as ints, bools as 0
// or 1; a parameter knows its first word and how many it has, so an element or a member is a
// window on its parent's words. Objects (strings, textures, shaders) hold an object number per
// element in the store; the objects themselves are kept here too. Sampler parameters carry the
// states of their sampler_state block (EffectState, whose values are parameters again).
//
// The getters and setters follow D3DX's rules for each class and type, which the ported
// conformance cases pin down: a scalar getter only for a single scalar, conversions between
// float, int and bool per component (an array of bools stored as the numbers given, into a
// float or int parameter), an int read from or written to a float3/float4 as a packed colour,
// matrices as rows (a column-major matrix stored transposed). A call that does not fit the
// parameter returns invalid_call and writes nothing.
//
// The text effect fills this model with its own simple parameters, the compiled-effect reader
// with everything its file declares.
//
// Depends on gfx/texture.h, core/math.h, platform/result.h. Threading: the device's thread.
// Getters and setters allocate nothing and never throw.
#pragma once

#include "core/math.h"
#include "platform/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace gfx {
class Texture;
}  // namespace gfx

namespace media {

class Preshader;

// D3DXPARAMETER_CLASS and D3DXPARAMETER_TYPE values.
enum class ParamClass : std::uint32_t { Scalar = 0, Vector = 1, MatrixRows = 2, MatrixColumns = 3, Object = 4, Struct = 5 };
enum class ParamType : std::uint32_t {
    Void = 0,
    Bool = 1,
    Int = 2,
    Float = 3,
    String = 4,
    Texture = 5,
    Texture1D = 6,
    Texture2D = 7,
    Texture3D = 8,
    TextureCube = 9,
    Sampler = 10,
    Sampler1D = 11,
    Sampler2D = 12,
    Sampler3D = 13,
    SamplerCube = 14,
    PixelShader = 15,
    VertexShader = 16,
    PixelFragment = 17,
    VertexFragment = 18,
};

[[nodiscard]] bool is_numeric(ParamClass c);
[[nodiscard]] bool is_texture(ParamType t);
[[nodiscard]] bool is_sampler(ParamType t);

struct EffectParameter;

// A value for a device state, which takes a 32-bit word: a float's bits where the state is a
// float (`as_float`), otherwise the float truncated to an integer.
[[nodiscard]] std::uint32_t state_word(float value, bool as_float);

// One assignment of a pass or a sampler_state block: `operation` (the effect state table's
// number, see media/effect_state_table.h) with its index, set to `value`, or to what `expression`
// computes from other parameters, or to the parameter named `source` (whole, or the element an
// expression selects).
struct EffectState {
    std::uint32_t operation = 0;
    std::uint32_t index = 0;
    std::shared_ptr<const EffectParameter> value;
    std::shared_ptr<Preshader> expression;
    std::string source;
    const EffectParameter* source_param = nullptr;  // resolved after reading
};

struct EffectParameter {
    std::string name;
    std::string semantic;
    ParamClass param_class = ParamClass::Scalar;
    ParamType type = ParamType::Float;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::uint32_t elements = 0;  // 0: not an array
    std::uint32_t flags = 0;
    std::uint32_t first_word = 0;  // in the value store
    std::uint32_t word_count = 0;
    std::vector<EffectParameter> children;  // array elements, or structure members
    std::vector<EffectParameter> annotations;
    std::vector<EffectState> sampler_states;  // a sampler (one element of a sampler array)

    // Words one element holds: rows x columns for numbers, 1 for objects.
    [[nodiscard]] std::uint32_t element_words() const;
};

// What GetParameterDesc reports.
struct ParameterDesc {
    std::string_view name;
    std::string_view semantic;
    ParamClass param_class = ParamClass::Scalar;
    ParamType type = ParamType::Float;
    std::uint32_t rows = 0;
    std::uint32_t columns = 0;
    std::uint32_t elements = 0;
    std::uint32_t annotations = 0;
    std::uint32_t struct_members = 0;
    std::uint32_t flags = 0;
    std::uint32_t bytes = 0;
};

// An object a parameter refers to by number: a string, a shader's tokens, a texture.
struct EffectObject {
    std::string string;
    std::vector<std::uint32_t> shader;
    std::shared_ptr<gfx::Texture> texture;
};

class EffectParameters {
public:
    using Handle = const EffectParameter*;

    // The whole model, as a reader builds it. Every parameter's words lie inside `words`.
    EffectParameters() = default;
    EffectParameters(std::vector<EffectParameter> params, std::vector<std::uint32_t> words, std::vector<EffectObject> objects);

    [[nodiscard]] const std::vector<EffectParameter>& all() const { return params_; }
    [[nodiscard]] std::vector<EffectParameter>& all() { return params_; }

    // GetParameterByName: "name", "name[2]", "name.member", "name@annotation" and their
    // combinations. Null when nothing has that name.
    [[nodiscard]] Handle find(std::string_view name) const;
    // GetAnnotationByName on a parameter.
    [[nodiscard]] static Handle annotation(Handle param, std::string_view name);

    platform::Result get_desc(Handle param, ParameterDesc& out) const;

    platform::Result get_value(Handle param, void* data, std::uint32_t bytes) const;
    platform::Result set_value(Handle param, const void* data, std::uint32_t bytes);
    platform::Result get_bool(Handle param, bool& out) const;
    platform::Result set_bool(Handle param, bool value);
    platform::Result get_bool_array(Handle param, std::int32_t* out, std::uint32_t count) const;
    platform::Result set_bool_array(Handle param, const std::int32_t* values, std::uint32_t count);
    platform::Result get_int(Handle param, std::int32_t& out) const;
    platform::Result set_int(Handle param, std::int32_t value);
    platform::Result get_int_array(Handle param, std::int32_t* out, std::uint32_t count) const;
    platform::Result set_int_array(Handle param, const std::int32_t* values, std::uint32_t count);
    platform::Result get_float(Handle param, float& out) const;
    platform::Result set_float(Handle param, float value);
    platform::Result get_float_array(Handle param, float* out, std::uint32_t count) const;
    platform::Result set_float_array(Handle param, const float* values, std::uint32_t count);
    platform::Result get_vector(Handle param, float out[4]) const;
    platform::Result set_vector(Handle param, const float value[4]);
    platform::Result get_vector_array(Handle param, float* out, std::uint32_t count) const;
    platform::Result get_matrix(Handle param, core::Matrix& out) const;
    platform::Result set_matrix(Handle param, const core::Matrix& value);
    platform::Result get_matrix_array(Handle param, core::Matrix* out, std::uint32_t count) const;
    platform::Result get_matrix_transpose(Handle param, core::Matrix& out) const;
    platform::Result get_string(Handle param, std::string_view& out) const;
    platform::Result set_texture(Handle param, std::shared_ptr<gfx::Texture> texture);
    [[nodiscard]] gfx::Texture* texture(Handle param) const;
    // Lets go of default-pool textures set as parameters (render targets the scene was drawn
    // into): they would keep the device from being reset, cannot outlive the reset anyway, and
    // their users set them again each frame.
    void release_default_pool_textures();
    // The object number element `element` of an object parameter holds (0, no object, when
    // there is none), and how many objects there are.
    [[nodiscard]] std::uint32_t object_of(Handle param, std::uint32_t element = 0) const;
    [[nodiscard]] std::size_t object_count() const { return objects_.size(); }
    [[nodiscard]] const EffectObject& object(std::uint32_t number) const { return objects_[number]; }
    // The shader tokens of a shader parameter (element `element` of an array); empty for none.
    [[nodiscard]] const std::vector<std::uint32_t>* shader(Handle param, std::uint32_t element = 0) const;

    // The raw words of a parameter, for the passes that hand values on.
    [[nodiscard]] const std::uint32_t* words(Handle param) const { return words_.data() + param->first_word; }
    [[nodiscard]] float float_at(Handle param, std::uint32_t i) const;
    // Component i as a device state's word (see state_word); ints and bools stay as they are
    // where the state takes a word.
    [[nodiscard]] std::uint32_t state_word_at(Handle param, std::uint32_t i, bool as_float) const;
    // Bumped by every change of a value, so that computed states know when to compute again.
    [[nodiscard]] std::uint64_t version() const { return version_; }

private:
    [[nodiscard]] std::uint32_t* mutable_words(Handle param) { return words_.data() + param->first_word; }
    void store_float(Handle param, std::uint32_t i, float value);
    void read_matrices(Handle param, core::Matrix* out, std::uint32_t count) const;

    std::vector<EffectParameter> params_;
    std::vector<std::uint32_t> words_;
    std::vector<EffectObject> objects_;
    std::uint64_t version_ = 0;
};

}  // namespace media
