// Index
//   1. Classes, types and word conversions
//   2. Names: elements, members, annotations
//   3. Values by class: whole values, scalars, arrays, vectors, matrices, objects
#include "media/effect_parameters.h"

#include "gfx/texture.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace media {

using platform::Result;
namespace results = platform::results;

// --- 1. Classes, types and word conversions ----------------------------------------------------

bool is_numeric(ParamClass c)
{
    // Struct and Object are left out: an object's words are indexes into objects_, and a struct
    // may mix types, so the converting array calls refuse both.
    return c == ParamClass::Scalar || c == ParamClass::Vector || c == ParamClass::MatrixRows || c == ParamClass::MatrixColumns;
}

// A range test, so every enumerator from Texture to TextureCube must stay contiguous, with those
// two at the ends.
bool is_texture(ParamType t) { return t >= ParamType::Texture && t <= ParamType::TextureCube; }

bool is_sampler(ParamType t) { return t >= ParamType::Sampler && t <= ParamType::SamplerCube; }

// Words taken by one element. A struct has no size of its own here, so the total is divided: 24
// words over 3 elements give 8. The zero test keeps a non-array struct from dividing by zero.
// Row-major and column-major matrices take the same rows * columns.
std::uint32_t EffectParameter::element_words() const
{
    if (param_class == ParamClass::Object) return 1;
    if (param_class == ParamClass::Struct) return elements ? word_count / elements : word_count;
    return rows * columns;
}

namespace {

bool is_matrix(ParamClass c) { return c == ParamClass::MatrixRows || c == ParamClass::MatrixColumns; }

// Goes by shape rather than class, so a 1x1 matrix or a one-column vector counts as a single value
// too.
bool single_value(const EffectParameter& p) { return is_numeric(p.param_class) && p.elements == 0 && p.rows == 1 && p.columns == 1; }

// Float to int as the C cast does, saturated so that out-of-range values stay defined.
std::int32_t truncate(float f)
{
    // NaN compares false with both limits below and would reach the cast, which is undefined for
    // it.
    if (std::isnan(f)) return 0;
    // 2147483648.0f is exactly 2^31. The largest int, 2^31 - 1, has no exact float, so the test
    // must be made against the first value that does not fit.
    if (f >= 2147483648.0f) return std::numeric_limits<std::int32_t>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(f);
}

// Words of every type but Float are read as signed integers, so 0xFFFFFFFF becomes -1.0 and a
// bool's 1 becomes 1.0.
float word_to_float(ParamType type, std::uint32_t w)
{
    if (type == ParamType::Float) return std::bit_cast<float>(w);
    return static_cast<float>(static_cast<std::int32_t>(w));
}

std::int32_t word_to_int(ParamType type, std::uint32_t w)
{
    if (type == ParamType::Float) return truncate(std::bit_cast<float>(w));
    return static_cast<std::int32_t>(w);
}

std::uint32_t float_to_word(ParamType type, float f)
{
    switch (type) {
    case ParamType::Float: return std::bit_cast<std::uint32_t>(f);
    // Tests the bits, not the value: -0.0f has the word 0x80000000 and so stores 1, where a
    // comparison with zero would give 0.
    case ParamType::Bool: return std::bit_cast<std::uint32_t>(f) != 0 ? 1 : 0;
    // The fraction is dropped toward zero: 2.9 stores 2 and -2.9 stores -2.
    default: return static_cast<std::uint32_t>(truncate(f));
    }
}

std::uint32_t int_to_word(ParamType type, std::int32_t i)
{
    switch (type) {
    // Floats hold integers exactly only up to 2^24 in magnitude; 16777217 is stored as 16777216.
    case ParamType::Float: return std::bit_cast<std::uint32_t>(static_cast<float>(i));
    case ParamType::Bool: return i != 0 ? 1 : 0;
    default: return static_cast<std::uint32_t>(i);
    }
}

// D3DX reads a float3 or float4 (or a 3- or 4-row column) as an int by packing it into a
// D3DCOLOR, and a single int as a float4 by unpacking one.
bool colour_like(const EffectParameter& p)
{
    // get_int and set_int try single_value first, so a 1x1 parameter is converted as a plain
    // number and does not get this far.
    if (p.elements != 0 || p.type != ParamType::Float) return false;
    return (p.param_class == ParamClass::Vector && p.columns != 2) ||
           (p.param_class == ParamClass::MatrixRows && p.rows != 2 && p.columns == 1);
}

// Truncates rather than rounds, so 0.5 gives 127 (from 127.5). The result stays within 0 to 255,
// which lets callers shift and OR channels without one spilling into the next.
std::int32_t channel(float f) { return truncate(std::clamp(f, 0.0f, 1.0f) * 255.0f); }

// Word of row r, column c of one matrix-shaped element starting at `first`.
std::uint32_t cell(const EffectParameter& p, std::uint32_t first, std::uint32_t r, std::uint32_t c)
{
    // With 3 rows and 4 columns, row 1, column 2 is word 1 * 4 + 2 = 6 when stored by rows and
    // word 2 * 3 + 1 = 7 when stored by columns. Vectors and scalars take the row formula.
    return first + (p.param_class == ParamClass::MatrixColumns ? c * p.rows + r : r * p.columns + c);
}

// Expects `rest` to start at the '[' and moves it past the ']' on success; on failure `rest` is
// unchanged. from_chars accepts neither blanks nor a sign for an unsigned number, so "[ 1]" and
// "[-1]" fail, as do "[]" and a number too large for 32 bits.
std::optional<std::uint32_t> parse_index(std::string_view& rest)
{
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    std::uint32_t index = 0;
    const auto [end, ec] = std::from_chars(rest.data() + 1, rest.data() + close, index);
    // The end must be the bracket itself, or "[1x]" would pass as 1.
    if (ec != std::errc() || end != rest.data() + close) return std::nullopt;
    rest.remove_prefix(close + 1);
    return index;
}

// The first match wins when names repeat. The result points into `list`, so it is valid only while
// that vector is neither resized nor destroyed.
const EffectParameter* by_name(const std::vector<EffectParameter>& list, std::string_view name)
{
    for (const EffectParameter& p : list)
        if (p.name == name) return &p;
    return nullptr;
}

// Follows "[i]", ".member" and "@annotation" from `param` through the rest of a name.
const EffectParameter* walk(const EffectParameter* param, std::string_view rest)
{
    // For "[1].colour" the first turn moves to children[1] and the second looks up "colour" among
    // that element's children. A failed lookup makes `param` null, which ends the loop and is
    // returned.
    while (param && !rest.empty()) {
        const char c = rest.front();
        if (c == '[') {
            const auto index = parse_index(rest);
            // The children of a plain struct are its members, so without the elements test an
            // index could pick a member. The bound is the number of children actually present.
            if (!index || param->elements == 0 || *index >= param->children.size()) return nullptr;
            param = &param->children[*index];
            continue;
        }
        if (c != '.' && c != '@') return nullptr;
        rest.remove_prefix(1);
        const auto end = rest.find_first_of(".[@");
        const std::string_view name = rest.substr(0, end);
        // Uses the size of the name because `end` is npos when no separator follows.
        rest.remove_prefix(name.size());
        // An array of structs has to be indexed before a member is named: "lights[0].colour"
        // resolves, "lights.colour" does not. Annotations carry no such condition.
        if (c == '.' && (param->param_class != ParamClass::Struct || param->elements != 0)) return nullptr;
        param = by_name(c == '.' ? param->children : param->annotations, name);
    }
    return param;
}

}  // namespace

// A state that takes a float gets the bit pattern of the value; the others get the truncated
// integer, so 2.7 becomes 2.
std::uint32_t state_word(float value, bool as_float)
{
    return as_float ? std::bit_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(truncate(value));
}

// --- 2. Names -----------------------------------------------------------------------------------

EffectParameters::EffectParameters(std::vector<EffectParameter> params, std::vector<std::uint32_t> words, std::vector<EffectObject> objects)
    : params_(std::move(params)), words_(std::move(words)), objects_(std::move(objects))
{
}

EffectParameters::Handle EffectParameters::find(std::string_view name) const
{
    const auto end = name.find_first_of(".[@");
    // With no separator `end` is npos, which substr would reject with an exception; std::min turns
    // it into an empty rest, and walk then returns the top-level parameter as found.
    return walk(by_name(params_, name.substr(0, end)), name.substr(std::min(end, name.size())));
}

// Resolves names as find does, but starts among the annotations of `param`, so a suffix such as
// "[1]" works here too.
EffectParameters::Handle EffectParameters::annotation(Handle param, std::string_view name)
{
    if (!param) return nullptr;
    const auto end = name.find_first_of(".[@");
    return walk(by_name(param->annotations, name.substr(0, end)), name.substr(std::min(end, name.size())));
}

Result EffectParameters::get_desc(Handle param, ParameterDesc& out) const
{
    if (!param) return results::invalid_call;
    out.name = param->name;
    out.semantic = param->semantic;
    out.param_class = param->param_class;
    out.type = param->type;
    out.rows = param->rows;
    out.columns = param->columns;
    out.elements = param->elements;
    out.annotations = static_cast<std::uint32_t>(param->annotations.size());
    // An array of structures reports the members of its element type, as D3DX does.
    const EffectParameter& shape = param->elements != 0 && !param->children.empty() ? param->children.front() : *param;
    out.struct_members = shape.param_class == ParamClass::Struct ? static_cast<std::uint32_t>(shape.children.size()) : 0;
    out.flags = param->flags;
    // Objects are reported at the size of the pointers a caller would hold, not of the index words
    // kept here: an array of 3 gives 24 bytes where pointers take 8. A non-array has 0 elements
    // and counts as one.
    out.bytes = param->param_class == ParamClass::Object
                    ? static_cast<std::uint32_t>(sizeof(void*)) * std::max<std::uint32_t>(1, param->elements)
                    : param->word_count * 4;
    return results::ok;
}

// --- 3. Values ----------------------------------------------------------------------------------

float EffectParameters::float_at(Handle param, std::uint32_t i) const { return word_to_float(param->type, words(param)[i]); }

// Gives the word a device state expects. Float parameters go through state_word; other types hold
// integers already, so they are converted only when the state wants a float.
std::uint32_t EffectParameters::state_word_at(Handle param, std::uint32_t i, bool as_float) const
{
    const std::uint32_t w = words(param)[i];
    if (param->type == ParamType::Float) return state_word(std::bit_cast<float>(w), as_float);
    return as_float ? std::bit_cast<std::uint32_t>(static_cast<float>(static_cast<std::int32_t>(w))) : w;
}

// Leaves version_ alone, so a setter that stores several values raises it once, after its loop.
void EffectParameters::store_float(Handle param, std::uint32_t i, float value)
{
    mutable_words(param)[i] = float_to_word(param->type, value);
}

Result EffectParameters::get_value(Handle param, void* data, std::uint32_t bytes) const
{
    // The buffer must hold the whole parameter; a larger one is accepted and its tail left
    // untouched. Objects are refused because their words are indexes into objects_, of no meaning
    // to a caller.
    if (!param || !data || param->param_class == ParamClass::Object || bytes < param->word_count * 4) return results::invalid_call;
    std::memcpy(data, words(param), param->word_count * 4);
    return results::ok;
}

Result EffectParameters::set_value(Handle param, const void* data, std::uint32_t bytes)
{
    if (!param || !data || param->param_class == ParamClass::Object || bytes < param->word_count * 4) return results::invalid_call;
    // Words are copied without conversion, so the data must already be in the parameter's own type
    // and matrix order. A bool word can end up other than 0 or 1 this way.
    std::memcpy(mutable_words(param), data, param->word_count * 4);
    // Reached only after a successful write; a refused call leaves version_ as it was.
    ++version_;
    return results::ok;
}

Result EffectParameters::get_bool(Handle param, bool& out) const
{
    if (!param || !single_value(*param)) return results::invalid_call;
    // Looks at the raw word, so a float parameter holding -0.0f reads as true.
    out = words(param)[0] != 0;
    return results::ok;
}

Result EffectParameters::set_bool(Handle param, bool value)
{
    if (!param || !single_value(*param)) return results::invalid_call;
    // The conversion matters for float parameters, where true must be stored as 1.0f (0x3F800000)
    // and not as the integer 1.
    mutable_words(param)[0] = int_to_word(param->type, value ? 1 : 0);
    ++version_;
    return results::ok;
}

Result EffectParameters::get_bool_array(Handle param, std::int32_t* out, std::uint32_t count) const
{
    if (!param || !out || !is_numeric(param->param_class)) return results::invalid_call;
    // A count beyond the parameter is cut short without an error, and the rest of `out` is not
    // written. The other scalar array calls clip in the same way.
    for (std::uint32_t i = 0; i < std::min(count, param->word_count); ++i) out[i] = words(param)[i] != 0 ? 1 : 0;
    return results::ok;
}

Result EffectParameters::set_bool_array(Handle param, const std::int32_t* values, std::uint32_t count)
{
    if (!param || !values || !is_numeric(param->param_class)) return results::invalid_call;
    // D3DX stores the numbers as they are into float and int parameters (TRUE is whatever is
    // not zero); only a bool parameter keeps 0 or 1.
    for (std::uint32_t i = 0; i < std::min(count, param->word_count); ++i) mutable_words(param)[i] = int_to_word(param->type, values[i]);
    ++version_;
    return results::ok;
}

Result EffectParameters::get_int(Handle param, std::int32_t& out) const
{
    if (!param) return results::invalid_call;
    if (single_value(*param)) {
        out = word_to_int(param->type, words(param)[0]);
        return results::ok;
    }
    if (!colour_like(*param)) return results::invalid_call;
    const std::uint32_t n = param->rows * param->columns;
    // Packs in D3DCOLOR order, the first component as red in bits 16 to 23: (1, 0.5, 0) gives
    // 0x00FF7F00.
    std::int32_t packed = channel(float_at(param, 2)) | channel(float_at(param, 1)) << 8 | channel(float_at(param, 0)) << 16;
    // Three values leave the alpha byte 0. With four, an alpha of about 0.502 or more sets the
    // sign bit, so the result is negative.
    if (n > 3) packed |= channel(float_at(param, 3)) << 24;
    out = packed;
    return results::ok;
}

Result EffectParameters::set_int(Handle param, std::int32_t value)
{
    if (!param) return results::invalid_call;
    if (single_value(*param)) {
        mutable_words(param)[0] = int_to_word(param->type, value);
    } else if (colour_like(*param)) {
        // The packed colour unpacked into red, green, blue and (for four values) alpha.
        const auto u = static_cast<std::uint32_t>(value);
        // `u` is unsigned so that the shift by 24 brings in no sign bits: 0x80FF4000 splits into
        // 255, 64, 0 and 128.
        const std::uint32_t channels[4] = {(u >> 16) & 0xFF, (u >> 8) & 0xFF, u & 0xFF, u >> 24};
        constexpr float scale = 1.0f / 255.0f;
        // A parameter of three values stops after blue, and the alpha of the packed colour is
        // dropped.
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(param->word_count, 4); ++i)
            store_float(param, i, static_cast<float>(channels[i]) * scale);
    } else {
        return results::invalid_call;
    }
    ++version_;
    return results::ok;
}

Result EffectParameters::get_int_array(Handle param, std::int32_t* out, std::uint32_t count) const
{
    if (!param || !out || !is_numeric(param->param_class)) return results::invalid_call;
    for (std::uint32_t i = 0; i < std::min(count, param->word_count); ++i) out[i] = word_to_int(param->type, words(param)[i]);
    return results::ok;
}

Result EffectParameters::set_int_array(Handle param, const std::int32_t* values, std::uint32_t count)
{
    if (!param || !values || !is_numeric(param->param_class)) return results::invalid_call;
    for (std::uint32_t i = 0; i < std::min(count, param->word_count); ++i) mutable_words(param)[i] = int_to_word(param->type, values[i]);
    ++version_;
    return results::ok;
}

Result EffectParameters::get_float(Handle param, float& out) const
{
    if (!param || !single_value(*param)) return results::invalid_call;
    out = float_at(param, 0);
    return results::ok;
}

Result EffectParameters::set_float(Handle param, float value)
{
    if (!param || !single_value(*param)) return results::invalid_call;
    store_float(param, 0, value);
    ++version_;
    return results::ok;
}

Result EffectParameters::get_float_array(Handle param, float* out, std::uint32_t count) const
{
    if (!param || !out || !is_numeric(param->param_class)) return results::invalid_call;
    for (std::uint32_t i = 0; i < std::min(count, param->word_count); ++i) out[i] = float_at(param, i);
    return results::ok;
}

Result EffectParameters::set_float_array(Handle param, const float* values, std::uint32_t count)
{
    if (!param || !values || !is_numeric(param->param_class)) return results::invalid_call;
    for (std::uint32_t i = 0; i < std::min(count, param->word_count); ++i) store_float(param, i, values[i]);
    ++version_;
    return results::ok;
}

Result EffectParameters::get_vector(Handle param, float out[4]) const
{
    if (!param || !out || param->elements != 0 || (param->param_class != ParamClass::Scalar && param->param_class != ParamClass::Vector))
        return results::invalid_call;
    // A lone int is taken as a packed colour and unpacked to red, green, blue, alpha: 0xFF0000FF
    // gives (0, 0, 1, 1). Scalars of other types go through the plain path below.
    if (param->type == ParamType::Int && param->word_count == 1) {
        const std::uint32_t c = words(param)[0];
        constexpr float scale = 1.0f / 255.0f;
        out[0] = static_cast<float>((c >> 16) & 0xFF) * scale;
        out[1] = static_cast<float>((c >> 8) & 0xFF) * scale;
        out[2] = static_cast<float>(c & 0xFF) * scale;
        out[3] = static_cast<float>(c >> 24) * scale;
        return results::ok;
    }
    // Components the parameter lacks come back as 0, the fourth included, so a float3 has w = 0
    // and not 1.
    for (std::uint32_t i = 0; i < 4; ++i) out[i] = i < param->columns ? float_at(param, i) : 0.0f;
    return results::ok;
}

Result EffectParameters::set_vector(Handle param, const float value[4])
{
    if (!param || !value || param->elements != 0 || (param->param_class != ParamClass::Scalar && param->param_class != ParamClass::Vector))
        return results::invalid_call;
    if (param->type == ParamType::Int && param->word_count == 1) {
        // The reverse of the unpacking in get_vector: (1, 0, 0, 1) is stored as 0xFFFF0000.
        mutable_words(param)[0] =
            static_cast<std::uint32_t>(channel(value[2]) | channel(value[1]) << 8 | channel(value[0]) << 16 | channel(value[3]) << 24);
    } else {
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(param->columns, 4); ++i) store_float(param, i, value[i]);
    }
    ++version_;
    return results::ok;
}

Result EffectParameters::get_vector_array(Handle param, float* out, std::uint32_t count) const
{
    if (!param || (count != 0 && !out)) return results::invalid_call;
    // Asking for nothing succeeds before the class is looked at, and `out` may then be null.
    if (count == 0) return results::ok;
    // A non-array has 0 elements, so any count that gets here fails for it. Unlike the scalar
    // arrays, too large a count is an error and is not clipped.
    if (count > param->elements || param->param_class != ParamClass::Vector) return results::invalid_call;
    // Elements are packed tightly in the words but spaced four floats apart in `out`: element 2 of
    // a float3 array starts at word 6 and is written from out[8].
    for (std::uint32_t e = 0; e < count; ++e)
        for (std::uint32_t i = 0; i < 4; ++i) out[e * 4 + i] = i < param->columns ? float_at(param, e * param->columns + i) : 0.0f;
    return results::ok;
}

Result EffectParameters::get_matrix(Handle param, core::Matrix& out) const
{
    if (!param || param->elements != 0 || !is_matrix(param->param_class)) return results::invalid_call;
    read_matrices(param, &out, 1);
    return results::ok;
}

Result EffectParameters::set_matrix(Handle param, const core::Matrix& value)
{
    if (!param || param->elements != 0 || !is_matrix(param->param_class)) return results::invalid_call;
    // Only the part shared with a 4x4 matrix is written; a parameter with 3 columns ignores the
    // fourth column of `value`.
    for (std::uint32_t r = 0; r < std::min<std::uint32_t>(param->rows, 4); ++r)
        for (std::uint32_t c = 0; c < std::min<std::uint32_t>(param->columns, 4); ++c)
            mutable_words(param)[cell(*param, 0, r, c)] = float_to_word(param->type, value.m[r][c]);
    ++version_;
    return results::ok;
}

Result EffectParameters::get_matrix_array(Handle param, core::Matrix* out, std::uint32_t count) const
{
    if (!param || (count != 0 && !out)) return results::invalid_call;
    if (count == 0) return results::ok;
    if (!is_matrix(param->param_class) || count > param->elements) return results::invalid_call;
    read_matrices(param, out, count);
    return results::ok;
}

// Callers must have checked the class and that `count` elements exist; nothing is tested here.
// get_matrix passes a count of 1 for a non-array, whose single element starts at word 0.
void EffectParameters::read_matrices(Handle param, core::Matrix* out, std::uint32_t count) const
{
    const std::uint32_t per = param->rows * param->columns;
    // Cells outside the parameter's shape are set to 0, the diagonal included, so a 3x3 parameter
    // gives m[3][3] = 0 rather than an identity corner.
    for (std::uint32_t e = 0; e < count; ++e)
        for (std::uint32_t r = 0; r < 4; ++r)
            for (std::uint32_t c = 0; c < 4; ++c)
                out[e].m[r][c] = r < param->rows && c < param->columns ? float_at(param, cell(*param, e * per, r, c)) : 0.0f;
}

Result EffectParameters::get_matrix_transpose(Handle param, core::Matrix& out) const
{
    if (!param || param->elements != 0 || !is_numeric(param->param_class)) return results::invalid_call;
    // D3DX transposes matrices only; a vector or scalar comes back laid out as a row.
    const bool transpose = is_matrix(param->param_class);
    for (std::uint32_t r = 0; r < 4; ++r)
        for (std::uint32_t c = 0; c < 4; ++c) {
            // Read at the logical row and column whichever way the words are stored; the swap
            // happens only on writing, so row 0, column 3 of a matrix goes to out.m[3][0].
            const float v = r < param->rows && c < param->columns ? float_at(param, cell(*param, 0, r, c)) : 0.0f;
            (transpose ? out.m[c][r] : out.m[r][c]) = v;
        }
    return results::ok;
}

Result EffectParameters::get_string(Handle param, std::string_view& out) const
{
    if (!param || param->type != ParamType::String || param->elements != 0) return results::invalid_call;
    // The single word of an object parameter is its index in objects_, checked against the table
    // before use.
    const std::uint32_t object = words(param)[0];
    if (object >= objects_.size()) return results::invalid_call;
    out = objects_[object].string;
    return results::ok;
}

Result EffectParameters::set_texture(Handle param, std::shared_ptr<gfx::Texture> texture)
{
    if (!param || !is_texture(param->type) || param->elements != 0) return results::invalid_call;
    const std::uint32_t object = words(param)[0];
    if (object >= objects_.size()) return results::invalid_call;
    // Replaces the table's share of the previous texture; a null pointer empties the entry. The
    // parameter's word keeps its index, and version_ is not raised.
    objects_[object].texture = std::move(texture);
    return results::ok;
}

// The table keeps ownership, so the pointer is good only while the entry, or another owner, holds
// the texture. Null means a refused parameter, an index outside the table or an empty entry.
gfx::Texture* EffectParameters::texture(Handle param) const
{
    if (!param || !is_texture(param->type) || param->elements != 0) return nullptr;
    const std::uint32_t object = words(param)[0];
    return object < objects_.size() ? objects_[object].texture.get() : nullptr;
}

// 0 is both a valid index and the answer to every failure, so the result alone does not tell the
// two apart.
std::uint32_t EffectParameters::object_of(Handle param, std::uint32_t element) const
{
    if (!param || param->param_class != ParamClass::Object || element >= param->word_count) return 0;
    const std::uint32_t object = words(param)[element];
    return object < objects_.size() ? object : 0;
}

const std::vector<std::uint32_t>* EffectParameters::shader(Handle param, std::uint32_t element) const
{
    if (!param || (param->type != ParamType::VertexShader && param->type != ParamType::PixelShader)) return nullptr;
    const std::uint32_t object = object_of(param, element);
    // object_of has already turned an index outside the table into 0, so this test fails only when
    // the table is empty.
    return object < objects_.size() ? &objects_[object].shader : nullptr;
}

void EffectParameters::release_default_pool_textures()
{
    for (EffectObject& object : objects_) {
        // Direct3D 9 requires default-pool resources to be released before a device reset.
        // Textures in other pools stay, and the emptied entry keeps its index, so set_texture can
        // fill it again.
        if (object.texture && object.texture->pool() == gfx::Pool::Default) object.texture.reset();
    }
}

}  // namespace media
