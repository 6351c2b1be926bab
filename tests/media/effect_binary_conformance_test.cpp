// Cases ported from Wine's D3DX 9 conformance tests (dlls/d3dx9_36/tests/effect.c,
// LGPL-2.1-or-later; test data only): parameter values through D3DX's getters, states after a
// pass begins and after the effect ends, and the results of expression operations. The effect
// bytes are in effect_binary_conformance_blobs.cpp; what D3DX returns for them is here, as
// tables. Left out (docs/graphics.md says why): what needs shaders, lights or a second world
// matrix, D3DX's own interfaces (pools, state managers, reference counts) and GetValue on
// objects (it hands out COM pointers).
#include "effect_binary_conformance_blobs.h"

#include "media/media_result.h"
#include "media/effect.h"
#include "media/effect_binary_reader.h"
#include "core/diagnostics.h"
#include "media/preshader.h"
#include "gfx/shader.h"

#include "support/headless_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using media::EffectParameters;
using media::ParamClass;
using media::ParamType;
namespace results = platform::results;

// Views the words as bytes without copying, so the blob must outlive the result. The bytes have
// the machine's own order.
std::span<const std::uint8_t> bytes_of(std::span<const std::uint32_t> words)
{
    return {reinterpret_cast<const std::uint8_t*>(words.data()), words.size_bytes()};
}

media::CompiledEffectDesc read(std::span<const std::uint32_t> blob)
{
    std::string error;
    auto desc = media::EffectBinaryReader::read(bytes_of(blob), error);
    // An ASSERT can't be used in a function that returns a value, so a failed read is recorded
    // here and an empty description returned; the caller's own checks then fail on missing
    // parameters.
    EXPECT_TRUE(desc.has_value()) << error;
    return desc ? std::move(*desc) : media::CompiledEffectDesc{};
}

// Wine's compare_float: equal within `ulps` units in the last place.
bool compare_float(float f, float g, unsigned ulps)
{
    // Float bit patterns, read as integers, rise with the value for positive numbers: 1.0 is
    // 0x3f800000 and the next float 0x3f800001, one unit apart. The largest finite float and
    // infinity are one unit apart too, so a tolerance of 1 lets them match.
    auto x = std::bit_cast<std::int32_t>(f), y = std::bit_cast<std::int32_t>(g);
    // Negative floats keep their sign apart from their size, so their patterns run backwards. The
    // subtraction turns them round and makes -0.0 (INT_MIN) equal to 0.0, which means this
    // comparison can't tell the two zeros apart.
    if (x < 0) x = INT_MIN - x;
    if (y < 0) y = INT_MIN - y;
    // Widened to 64 bits because the distance between a large negative and a large positive value
    // overflows 32-bit signed arithmetic.
    return static_cast<std::uint32_t>(std::abs(static_cast<std::int64_t>(x) - y)) <= ulps;
}

// --- Parameter values ---------------------------------------------------------------------------

struct ExpectedParam {
    const char* suffix;  // the name after its type letter (f or i)
    ParamClass param_class;
    // elements is 0 for a parameter that isn't an array; bytes covers all its elements. So "23_2"
    // is 2 x 3 x 2 numbers of 4 bytes, 48 in all.
    std::uint32_t rows, columns, elements, bytes;
    std::uint32_t value_offset;  // where the value starts in the blob, in words
};

// The float and int effects declare the same shapes, at the same places.
constexpr ExpectedParam numeric_params[] = {
    {"", ParamClass::Scalar, 1, 1, 0, 4, 10},           {"1", ParamClass::Vector, 1, 1, 0, 4, 20},
    {"2", ParamClass::Vector, 1, 2, 0, 8, 30},          {"3", ParamClass::Vector, 1, 3, 0, 12, 41},
    {"4", ParamClass::Vector, 1, 4, 0, 16, 53},         {"11", ParamClass::MatrixRows, 1, 1, 0, 4, 66},
    {"12", ParamClass::MatrixRows, 1, 2, 0, 8, 76},     {"13", ParamClass::MatrixRows, 1, 3, 0, 12, 87},
    {"14", ParamClass::MatrixRows, 1, 4, 0, 16, 99},    {"21", ParamClass::MatrixRows, 2, 1, 0, 8, 112},
    {"22", ParamClass::MatrixRows, 2, 2, 0, 16, 123},   {"23", ParamClass::MatrixRows, 2, 3, 0, 24, 136},
    {"24", ParamClass::MatrixRows, 2, 4, 0, 32, 151},   {"31", ParamClass::MatrixRows, 3, 1, 0, 12, 168},
    {"32", ParamClass::MatrixRows, 3, 2, 0, 24, 180},   {"33", ParamClass::MatrixRows, 3, 3, 0, 36, 195},
    {"34", ParamClass::MatrixRows, 3, 4, 0, 48, 213},   {"41", ParamClass::MatrixRows, 4, 1, 0, 16, 234},
    {"42", ParamClass::MatrixRows, 4, 2, 0, 32, 247},   {"43", ParamClass::MatrixRows, 4, 3, 0, 48, 264},
    {"44", ParamClass::MatrixRows, 4, 4, 0, 64, 285},   {"_2", ParamClass::Scalar, 1, 1, 2, 8, 310},
    {"1_2", ParamClass::Vector, 1, 1, 2, 8, 321},       {"2_2", ParamClass::Vector, 1, 2, 2, 16, 333},
    {"3_2", ParamClass::Vector, 1, 3, 2, 24, 347},      {"4_2", ParamClass::Vector, 1, 4, 2, 32, 363},
    {"11_2", ParamClass::MatrixRows, 1, 1, 2, 8, 381},  {"12_2", ParamClass::MatrixRows, 1, 2, 2, 16, 393},
    {"13_2", ParamClass::MatrixRows, 1, 3, 2, 24, 407}, {"14_2", ParamClass::MatrixRows, 1, 4, 2, 32, 423},
    {"21_2", ParamClass::MatrixRows, 2, 1, 2, 16, 441}, {"22_2", ParamClass::MatrixRows, 2, 2, 2, 32, 455},
    {"23_2", ParamClass::MatrixRows, 2, 3, 2, 48, 473}, {"24_2", ParamClass::MatrixRows, 2, 4, 2, 64, 495},
    {"31_2", ParamClass::MatrixRows, 3, 1, 2, 24, 521}, {"32_2", ParamClass::MatrixRows, 3, 2, 2, 48, 537},
    {"33_2", ParamClass::MatrixRows, 3, 3, 2, 72, 559}, {"34_2", ParamClass::MatrixRows, 3, 4, 2, 96, 587},
    {"41_2", ParamClass::MatrixRows, 4, 1, 2, 32, 621}, {"42_2", ParamClass::MatrixRows, 4, 2, 2, 64, 639},
    {"43_2", ParamClass::MatrixRows, 4, 3, 2, 96, 665}, {"44_2", ParamClass::MatrixRows, 4, 4, 2, 128, 699},
};

constexpr ExpectedParam special_params[] = {
    {"3", ParamClass::Vector, 1, 3, 0, 12, 10},    {"3min", ParamClass::Vector, 1, 3, 0, 12, 22},
    {"3max", ParamClass::Vector, 1, 3, 0, 12, 35}, {"4", ParamClass::Vector, 1, 4, 0, 16, 48},
    {"4min", ParamClass::Vector, 1, 4, 0, 16, 61}, {"4max", ParamClass::Vector, 1, 4, 0, 16, 75},
};

// Output buffers start full of this word, so a getter that refuses, or that writes too far, can be
// told from one that stays within its value.
constexpr std::uint32_t filler = 0xABABABAB;
// The largest parameter, "44_2", fills 32 words, which leaves 16 behind it to catch writes past
// the end.
constexpr std::uint32_t buffer_words = 48;  // Wine's EFFECT_PARAMETER_VALUE_ARRAY_SIZE

// Gives the number a float getter should return for a raw word. A float word is reinterpreted,
// while an int word is converted as a signed number: 0xFFFFFFFF gives -1.0.
float as_float(ParamType type, std::uint32_t w)
{
    return type == ParamType::Float ? std::bit_cast<float>(w) : static_cast<float>(static_cast<std::int32_t>(w));
}

// The opposite way, for int getters: a float is cut towards zero, so 2.45 gives 2 and -1.33 gives
// -1.
std::int32_t as_int(ParamType type, std::uint32_t w)
{
    return type == ParamType::Float ? static_cast<std::int32_t>(std::bit_cast<float>(w)) : static_cast<std::int32_t>(w);
}

struct Filled {
    std::uint32_t w[buffer_words];
    Filled() { std::fill(std::begin(w), std::end(w), filler); }
    float* f() { return reinterpret_cast<float*>(w); }
    std::int32_t* i() { return reinterpret_cast<std::int32_t*>(w); }
    bool untouched_from(std::uint32_t first) const
    {
        return std::all_of(std::begin(w) + first, std::end(w), [](std::uint32_t x) { return x == filler; });
    }
};

// Wine's test_effect_parameter_value_GetTestGroup: every getter against the expected words.
void check_getters(const EffectParameters& params, EffectParameters::Handle p, const ExpectedParam& e, ParamType type,
                   const std::uint32_t* value)
{
    const std::uint32_t words = e.bytes / 4;
    // What matters is one number and no array, not the class: the 1-component vector "1" and the 1
    // x 1 matrix "11" count as single too, while "_2" doesn't.
    const bool single = e.elements == 0 && e.rows == 1 && e.columns == 1;
    {
        Filled out;
        EXPECT_EQ(params.get_value(p, out.w, e.bytes), results::ok);
        EXPECT_TRUE(std::equal(value, value + words, out.w)) << "GetValue";
        EXPECT_TRUE(out.untouched_from(words)) << "GetValue wrote past the value";
    }
    {
        bool b = false;
        EXPECT_EQ(params.get_bool(p, b), single ? results::ok : results::invalid_call) << "GetBool";
        if (single) {
            EXPECT_EQ(b, value[0] != 0);
        }
        Filled out;
        EXPECT_EQ(params.get_bool_array(p, out.i(), words), results::ok) << "GetBoolArray";
        // Every non-zero word comes back as exactly 1, whatever its type; the test looks at the
        // raw bits.
        for (std::uint32_t l = 0; l < words; ++l) EXPECT_EQ(out.i()[l], value[l] != 0 ? 1 : 0) << "GetBoolArray " << l;
        EXPECT_TRUE(out.untouched_from(words));
    }
    {
        std::int32_t i = static_cast<std::int32_t>(filler);
        // GetInt also packs a float colour into one integer. By this condition a colour is a
        // vector or a one-column matrix with 3 or 4 components; two components are refused, and
        // one component is dealt with as single.
        const bool colour = e.elements == 0 && type == ParamType::Float &&
                            ((e.param_class == ParamClass::Vector && e.columns != 2) ||
                             (e.param_class == ParamClass::MatrixRows && e.rows != 2 && e.columns == 1));
        const auto r = params.get_int(p, i);
        if (single) {
            EXPECT_EQ(r, results::ok);
            EXPECT_EQ(i, as_int(type, value[0])) << "GetInt";
        } else if (colour) {
            auto channel = [&](int k) {
                // Clamped first, then scaled and cut: 0.5 gives 127, 2.0 gives 255, and a negative
                // value 0. With the arguments in this order a NaN becomes 0 as well.
                return static_cast<std::int32_t>(std::min(std::max(0.0f, std::bit_cast<float>(value[k])), 1.0f) * 255.0f);
            };
            // The first component lands in bits 16 to 23 and the third in the low byte, so {1, 0,
            // 0} packs to 0x00ff0000. A three-component colour leaves the top byte zero.
            std::int32_t expected = channel(2) + (channel(1) << 8) + (channel(0) << 16);
            if (e.columns * e.rows > 3) expected += channel(3) << 24;
            EXPECT_EQ(r, results::ok);
            EXPECT_EQ(i, expected) << "GetInt of a colour";
        } else {
            EXPECT_EQ(r, results::invalid_call) << "GetInt";
            EXPECT_EQ(i, static_cast<std::int32_t>(filler));
        }
        Filled out;
        EXPECT_EQ(params.get_int_array(p, out.i(), words), results::ok) << "GetIntArray";
        for (std::uint32_t l = 0; l < words; ++l) EXPECT_EQ(out.i()[l], as_int(type, value[l])) << "GetIntArray " << l;
        EXPECT_TRUE(out.untouched_from(words));
    }
    {
        // The filler's bits serve as a float here, and a refusal is checked by comparing bits. An
        // accepted value may differ by 512 units in the last place, though GetValue above has
        // already compared the words exactly.
        float f = std::bit_cast<float>(filler);
        EXPECT_EQ(params.get_float(p, f), single ? results::ok : results::invalid_call) << "GetFloat";
        EXPECT_TRUE(single ? compare_float(f, as_float(type, value[0]), 512) : std::bit_cast<std::uint32_t>(f) == filler);
        Filled out;
        EXPECT_EQ(params.get_float_array(p, out.f(), words), results::ok) << "GetFloatArray";
        for (std::uint32_t l = 0; l < words; ++l)
            EXPECT_TRUE(compare_float(out.f()[l], as_float(type, value[l]), 512)) << "GetFloatArray " << l;
        EXPECT_TRUE(out.untouched_from(words));
    }
    {
        Filled out;
        const auto r = params.get_vector(p, out.f());
        const bool scalar_or_vector = e.elements == 0 && (e.param_class == ParamClass::Scalar || e.param_class == ParamClass::Vector);
        // An int scalar or 1-component vector is read as a packed colour and spread over four
        // floats, the reverse of GetInt's packing. The test packs the floats again and expects the
        // original word.
        if (scalar_or_vector && type == ParamType::Int && e.bytes == 4) {
            EXPECT_EQ(r, results::ok);
            const std::uint32_t packed =
                static_cast<std::uint32_t>(out.f()[2] * 255.0f) + (static_cast<std::uint32_t>(out.f()[1] * 255.0f) << 8) +
                (static_cast<std::uint32_t>(out.f()[0] * 255.0f) << 16) + (static_cast<std::uint32_t>(out.f()[3] * 255.0f) << 24);
            EXPECT_EQ(packed, value[0]) << "GetVector of an int";
        } else if (scalar_or_vector) {
            EXPECT_EQ(r, results::ok);
            // GetVector writes four floats in this case, so those beyond the parameter's columns
            // must be zeroed, not left as they were.
            for (std::uint32_t l = 0; l < 4; ++l)
                EXPECT_TRUE(l < e.columns ? compare_float(out.f()[l], as_float(type, value[l]), 512) : out.f()[l] == 0.0f)
                    << "GetVector " << l;
        } else {
            EXPECT_EQ(r, results::invalid_call) << "GetVector";
            EXPECT_TRUE(out.untouched_from(0));
        }
    }
    // Asks for every count from 0 to one more than the array holds. A parameter that isn't an
    // array has 0 elements, so its count of 1 is already too many.
    for (std::uint32_t element = 0; element <= e.elements + 1; ++element) {
        Filled out;
        const auto r = params.get_vector_array(p, out.f(), element);
        // A count of 0 succeeds for every class, matrices and scalars included, and writes
        // nothing.
        if (element == 0) {
            EXPECT_EQ(r, results::ok);
            EXPECT_TRUE(out.untouched_from(0));
        } else if (element <= e.elements && e.param_class == ParamClass::Vector) {
            EXPECT_EQ(r, results::ok);
            // The parameter's elements lie packed, the output's four floats apart: in "3_2" the
            // second element is read from word 3 and written to float 4, with float 7 zero.
            for (std::uint32_t k = 0; k < element; ++k)
                for (std::uint32_t l = 0; l < 4; ++l)
                    EXPECT_TRUE(l < e.columns ? compare_float(out.f()[l + k * 4], as_float(type, value[l + k * e.columns]), 512)
                                              : out.f()[l + k * 4] == 0.0f);
            EXPECT_TRUE(out.untouched_from(element * 4));
        } else {
            EXPECT_EQ(r, results::invalid_call) << "GetVectorArray " << element;
            EXPECT_TRUE(out.untouched_from(0));
        }
    }
    // Compares one 4 x 4 result with element number `element` of the value, whose elements are
    // rows x columns words long. Here k is the column and l the row; cells outside the parameter's
    // shape must be zero.
    const auto matrix_ok = [&](const float* m, std::uint32_t element, bool transposed) {
        for (std::uint32_t k = 0; k < 4; ++k)
            for (std::uint32_t l = 0; l < 4; ++l) {
                // For a 2 x 3 parameter, the number in row 0, column 2 is expected at m[2]
                // normally and at m[8] when transposed.
                const float got = transposed ? m[l + k * 4] : m[l * 4 + k];
                const bool inside = k < e.columns && l < e.rows;
                if (inside ? !compare_float(got, as_float(type, value[element * e.rows * e.columns + l * e.columns + k]), 512)
                           : got != 0.0f)
                    return false;
            }
        return true;
    };
    {
        Filled out;
        core::Matrix m;
        std::memcpy(&m, out.w, sizeof m);
        const bool matrix = e.elements == 0 && e.param_class == ParamClass::MatrixRows;
        EXPECT_EQ(params.get_matrix(p, m), matrix ? results::ok : results::invalid_call) << "GetMatrix";
        if (matrix)
            EXPECT_TRUE(matrix_ok(&m.m[0][0], 0, false)) << "GetMatrix";
        else
            EXPECT_EQ(std::memcmp(&m, out.w, sizeof m), 0);
    }
    for (std::uint32_t element = 0; element <= e.elements + 1; ++element) {
        // Three matrices are enough for the largest request: two elements and the one beyond.
        core::Matrix m[3];
        const auto r = params.get_matrix_array(p, m, element);
        if (element == 0 || (element <= e.elements && e.param_class == ParamClass::MatrixRows)) {
            EXPECT_EQ(r, results::ok);
            for (std::uint32_t k = 0; k < element; ++k) EXPECT_TRUE(matrix_ok(&m[k].m[0][0], k, false)) << "GetMatrixArray " << k;
        } else {
            EXPECT_EQ(r, results::invalid_call) << "GetMatrixArray " << element;
        }
    }
    {
        core::Matrix m;
        const auto r = params.get_matrix_transpose(p, m);
        // The transposing getter accepts more than GetMatrix does. A matrix comes out transposed,
        // while a scalar or vector outside an array is accepted and laid along the first row,
        // untransposed. Arrays are refused.
        if (e.elements == 0 && e.param_class == ParamClass::MatrixRows) {
            EXPECT_EQ(r, results::ok);
            EXPECT_TRUE(matrix_ok(&m.m[0][0], 0, true)) << "GetMatrixTranspose";
        } else if (e.elements == 0) {
            EXPECT_EQ(r, results::ok);
            EXPECT_TRUE(matrix_ok(&m.m[0][0], 0, false)) << "GetMatrixTranspose of a vector";
        } else {
            EXPECT_EQ(r, results::invalid_call);
        }
    }
}

struct NumericCase {
    const char* effect;
    std::span<const std::uint32_t> (*blob)();
    char prefix;
    ParamType type;
    std::span<const ExpectedParam> params;
};

// The float and int effects share one table of shapes, so a change to numeric_params affects both.
// The special effect has float parameters and its own table.
const NumericCase numeric_cases[] = {
    {"float", conformance::parameter_value_float, 'f', ParamType::Float, numeric_params},
    {"int", conformance::parameter_value_int, 'i', ParamType::Int, numeric_params},
    {"special", conformance::parameter_value_special, 'f', ParamType::Float, special_params},
};

// Every parameter of the float, int and special effects, found by its name, with the words
// of its value in the blob: `check(c, e, params, p, value)`.
template <class Check>
void for_each_numeric_parameter(Check&& check)
{
    for (const NumericCase& c : numeric_cases) {
        SCOPED_TRACE(c.effect);
        const auto blob = c.blob();
        // Each effect is parsed once and all its parameters are visited in that one copy. A check
        // that changes a value therefore has to put it back.
        media::CompiledEffectDesc desc = read(blob);
        EffectParameters& params = desc.parameters;
        // Catches parameters that are in the effect but not in the table, which the search by name
        // below would miss.
        EXPECT_EQ(params.all().size(), c.params.size());
        for (const ExpectedParam& e : c.params) {
            const std::string name = std::string(1, c.prefix) + e.suffix;
            SCOPED_TRACE(name);
            const auto p = params.find(name);
            // A missing name ends the walk through the remaining effects as well, since ASSERT
            // returns from this function; a failed ASSERT inside check leaves that check alone.
            ASSERT_NE(p, nullptr);
            // The expected value is read from the blob itself, so it doesn't pass through the code
            // under test.
            check(c, e, params, p, blob.data() + e.value_offset);
        }
    }
}

TEST(EffectBinaryConformance, ParameterDescriptionsAndValuesThroughEveryGetter)
{
    for_each_numeric_parameter(
        [](const NumericCase& c, const ExpectedParam& e, EffectParameters& params, EffectParameters::Handle p, const std::uint32_t* value) {
            media::ParameterDesc d;
            ASSERT_EQ(params.get_desc(p, d), results::ok);
            EXPECT_EQ(d.name, std::string(1, c.prefix) + e.suffix);
            EXPECT_EQ(d.semantic, "");
            EXPECT_EQ(d.param_class, e.param_class);
            EXPECT_EQ(d.type, c.type);
            EXPECT_EQ(d.rows, e.rows);
            EXPECT_EQ(d.columns, e.columns);
            EXPECT_EQ(d.elements, e.elements);
            EXPECT_EQ(d.annotations, 0u);
            EXPECT_EQ(d.struct_members, 0u);
            EXPECT_EQ(d.flags, 0u);
            EXPECT_EQ(d.bytes, e.bytes);
            check_getters(params, p, e, c.type, value);

            // SetValue puts back the same words, and too few bytes are refused.
            EXPECT_EQ(params.set_value(p, value, e.bytes), results::ok);
            // One byte short is refused as a whole; the getters run again afterwards to show that
            // neither call changed a word.
            EXPECT_EQ(params.set_value(p, value, e.bytes - 1), results::invalid_call);
            EXPECT_EQ(params.get_value(nullptr, nullptr, e.bytes), results::invalid_call);
            check_getters(params, p, e, c.type, value);

            // SetBool stores TRUE as the parameter's own type, on a single value only.
            std::vector<std::uint32_t> expected(value, value + e.bytes / 4);
            const bool single = e.elements == 0 && e.rows == 1 && e.columns == 1;
            EXPECT_EQ(params.set_bool(p, true), single ? results::ok : results::invalid_call);
            // For a float parameter TRUE is 1.0f, the word 0x3f800000, not the integer 1.
            if (single) expected[0] = c.type == ParamType::Float ? std::bit_cast<std::uint32_t>(1.0f) : 1u;
            check_getters(params, p, e, c.type, expected.data());
            ASSERT_EQ(params.set_value(p, value, e.bytes), results::ok);
        });
}

// Wine's set_number: a value of `in_type` stored into a parameter of `out_type`, converted as C
// converts (bools given to an array setter are not normalised for float and int parameters).
std::uint32_t converted(ParamType out_type, std::uint32_t in, ParamType in_type)
{
    // Both conversions are worked out and the last line picks the one the parameter stores. The
    // integer 1 put into a float gives 0x3f800000; the float 1.33 put into an int gives 1.
    const float f = in_type == ParamType::Float ? std::bit_cast<float>(in) : static_cast<float>(static_cast<std::int32_t>(in));
    const std::int32_t i =
        in_type == ParamType::Float ? static_cast<std::int32_t>(std::bit_cast<float>(in)) : static_cast<std::int32_t>(in);
    return out_type == ParamType::Float ? std::bit_cast<std::uint32_t>(f) : static_cast<std::uint32_t>(i);
}

// 1.33, 2.45, 3.57, ...: Wine's float inputs, accumulated in float as it does.
std::vector<std::uint32_t> float_run(float first, std::uint32_t count)
{
    // The floats are returned as bit patterns so they can go straight into converted(). Adding
    // 1.12 each time carries the rounding along, which first + l * 1.12f might not reproduce bit
    // for bit.
    std::vector<std::uint32_t> out;
    float f = first;
    for (std::uint32_t l = 0; l < count; ++l, f += 1.12f) out.push_back(std::bit_cast<std::uint32_t>(f));
    return out;
}

// Wine's test_effect_parameter_value Set* group: each setter on every parameter of the float
// and int effects, what it must return, and the words every getter then sees.
TEST(EffectBinaryConformance, SettersStoreWhatD3DXStoresAndRefuseWhatItRefuses)
{
    for_each_numeric_parameter([](const NumericCase& c, const ExpectedParam& e, EffectParameters& params, EffectParameters::Handle p,
                                  const std::uint32_t* value) {
        const std::uint32_t words = e.bytes / 4;
        const bool single = e.elements == 0 && e.rows == 1 && e.columns == 1;
        // Takes 16 words more than the value, because the colour case below writes four words into
        // it even for a three-component parameter. The blob must therefore reach 16 words beyond
        // each value.
        const auto fresh = [&] { return std::vector<std::uint32_t>(value, value + words + 16); };
        // The setter has already run when this is called, as its result is an argument. Every
        // getter must then see `expected`; for a refused setter that is the untouched value, so
        // refusals are also shown to change nothing. The original goes back in afterwards, so that
        // the setters don't build on one another.
        const auto check_and_reset = [&](const char* setter, platform::Result got, bool accepted,
                                         const std::vector<std::uint32_t>& expected) {
            SCOPED_TRACE(setter);
            EXPECT_EQ(got, accepted ? results::ok : results::invalid_call);
            check_getters(params, p, e, c.type, expected.data());
            ASSERT_EQ(params.set_value(p, value, e.bytes), results::ok);
        };

        // Null handles are refused by every setter.
        const std::int32_t ints[1] = {1};
        const float floats[4] = {};
        EXPECT_EQ(params.set_bool(nullptr, true), results::invalid_call);
        EXPECT_EQ(params.set_bool_array(nullptr, ints, 1), results::invalid_call);
        EXPECT_EQ(params.set_int(nullptr, 1), results::invalid_call);
        EXPECT_EQ(params.set_int_array(nullptr, ints, 1), results::invalid_call);
        EXPECT_EQ(params.set_float(nullptr, 1.0f), results::invalid_call);
        EXPECT_EQ(params.set_float_array(nullptr, floats, 1), results::invalid_call);
        EXPECT_EQ(params.set_vector(nullptr, floats), results::invalid_call);
        EXPECT_EQ(params.set_matrix(nullptr, core::Matrix{}), results::invalid_call);
        EXPECT_EQ(params.set_value(nullptr, value, e.bytes), results::invalid_call);

        {  // SetBool(5): TRUE on a single value only.
            auto expected = fresh();
            if (single) expected[0] = converted(c.type, 1, ParamType::Int);
            check_and_reset("SetBool", params.set_bool(p, 5 != 0), single, expected);
        }
        {  // SetBoolArray(1, 2, 3, ...): the numbers as they are.
            std::vector<std::int32_t> input(words);
            for (std::uint32_t l = 0; l < words; ++l) input[l] = static_cast<std::int32_t>(l + 1);
            auto expected = fresh();
            // Unlike SetBool, the array setter keeps the numbers: the second entry, 2, is stored
            // as 2 or 2.0f, although GetBoolArray still reports it as 1.
            for (std::uint32_t l = 0; l < words; ++l) expected[l] = converted(c.type, static_cast<std::uint32_t>(input[l]), ParamType::Int);
            check_and_reset("SetBoolArray", params.set_bool_array(p, input.data(), words), true, expected);
        }
        {  // SetInt(0x1fbf02ff): a single value, or the channels of a colour.
            constexpr std::int32_t packed = 0x1fbf02ff;
            auto expected = fresh();
            // The same condition as for GetInt in check_getters, so the parameters that pack a
            // colour are those that unpack one.
            const bool colour = e.elements == 0 && c.type == ParamType::Float &&
                                ((e.param_class == ParamClass::Vector && e.columns != 2) ||
                                 (e.param_class == ParamClass::MatrixRows && e.rows != 2 && e.columns == 1));
            if (single) {
                expected[0] = converted(c.type, static_cast<std::uint32_t>(packed), ParamType::Int);
            } else if (colour) {
                // Multiplying by the inverse and dividing by 255 can round differently, and
                // GetValue compares the stored words exactly.
                constexpr float inverse = 1.0f / 255.0f;
                const std::uint32_t u = static_cast<std::uint32_t>(packed);
                // The packed number is split into 0xbf, 0x02, 0xff and, from the top byte, 0x1f:
                // red 191/255, green 2/255, blue 255/255 and alpha 31/255.
                const float channels[4] = {static_cast<float>((u >> 16) & 0xff) * inverse, static_cast<float>((u >> 8) & 0xff) * inverse,
                                           static_cast<float>(u & 0xff) * inverse, static_cast<float>(u >> 24) * inverse};
                for (std::uint32_t l = 0; l < 4; ++l) expected[l] = std::bit_cast<std::uint32_t>(channels[l]);
            }
            check_and_reset("SetInt", params.set_int(p, packed), single || colour, expected);
        }
        {  // SetIntArray(123479, 123502, ...).
            std::vector<std::int32_t> input(words);
            // Large enough to need more than 16 bits, yet below 2^24, so the conversion to float
            // is exact.
            for (std::uint32_t l = 0; l < words; ++l) input[l] = 123456 + 23 * static_cast<std::int32_t>(l + 1);
            auto expected = fresh();
            for (std::uint32_t l = 0; l < words; ++l) expected[l] = converted(c.type, static_cast<std::uint32_t>(input[l]), ParamType::Int);
            check_and_reset("SetIntArray", params.set_int_array(p, input.data(), words), true, expected);
        }
        {  // SetFloat(1.33): a single value only.
            auto expected = fresh();
            if (single) expected[0] = converted(c.type, std::bit_cast<std::uint32_t>(1.33f), ParamType::Float);
            check_and_reset("SetFloat", params.set_float(p, 1.33f), single, expected);
        }
        {  // SetFloatArray(1.33, 2.45, ...).
            const auto input = float_run(1.33f, words);
            auto expected = fresh();
            // An int parameter takes the whole part: 1.33, 2.45 and 3.57 are stored as 1, 2 and 3.
            for (std::uint32_t l = 0; l < words; ++l) expected[l] = converted(c.type, input[l], ParamType::Float);
            check_and_reset("SetFloatArray", params.set_float_array(p, reinterpret_cast<const float*>(input.data()), words), true,
                            expected);
        }
        {  // SetVector(-1.33, -0.21, 0.91, 2.03): scalars and vectors; an int scalar packs a colour.
            const auto input = float_run(-1.33f, 4);
            const float* v = reinterpret_cast<const float*>(input.data());
            const bool accepted = e.elements == 0 && (e.param_class == ParamClass::Scalar || e.param_class == ParamClass::Vector);
            auto expected = fresh();
            if (accepted && c.type == ParamType::Int && e.bytes == 4) {
                // The vector is clamped to 0..1 before packing: -1.33 and -0.21 give 0, 0.91 gives
                // 232 and 2.03 gives 255. With blue from the third component and alpha from the
                // fourth, the word is 0xff0000e8.
                const auto ch = [&](int k) { return static_cast<std::uint32_t>(std::max(std::min(v[k], 1.0f), 0.0f) * 255.0f); };
                expected[0] = ch(2) + (ch(1) << 8) + (ch(0) << 16) + (ch(3) << 24);
            } else if (accepted) {
                // The components beyond the parameter's columns are dropped: a two-component
                // vector takes the first two numbers, and the rest of the input goes unused.
                for (std::uint32_t l = 0; l < e.columns; ++l) expected[l] = converted(c.type, input[l], ParamType::Float);
            }
            check_and_reset("SetVector", params.set_vector(p, v), accepted, expected);
        }
        {  // SetMatrix(1.33, 2.45, ...): the rows and columns the parameter has.
            const auto input = float_run(1.33f, 16);
            core::Matrix m;
            for (std::uint32_t k = 0; k < 16; ++k) m.m[k / 4][k % 4] = std::bit_cast<float>(input[k]);
            const bool accepted = e.elements == 0 && e.param_class == ParamClass::MatrixRows;
            auto expected = fresh();
            if (accepted) {
                // The parameter keeps its rows packed, the matrix keeps them four apart. For a 2 x
                // 3 parameter, row 1 column 0 comes from input[4], about 5.81, and goes to word 3.
                for (std::uint32_t row = 0; row < e.rows; ++row)
                    for (std::uint32_t col = 0; col < e.columns; ++col)
                        expected[col + row * e.columns] = converted(c.type, input[col + row * 4], ParamType::Float);
            }
            check_and_reset("SetMatrix", params.set_matrix(p, m), accepted, expected);
        }
    });
}

TEST(EffectBinaryConformance, ObjectParametersDescribeThemselvesAndHoldTheirStrings)
{
    struct Expected {
        const char* name;
        ParamType type;
        std::uint32_t elements;
    };
    constexpr Expected objects[] = {
        {"s", ParamType::String, 0},        {"s_2", ParamType::String, 2},       {"tex", ParamType::Texture2D, 0},
        {"v", ParamType::VertexShader, 0},  {"v_2", ParamType::VertexShader, 2}, {"p", ParamType::PixelShader, 0},
        {"p_2", ParamType::PixelShader, 2},
    };
    media::CompiledEffectDesc desc = read(conformance::parameter_value_object());
    const EffectParameters& params = desc.parameters;
    EXPECT_EQ(params.all().size(), std::size(objects));
    for (const Expected& e : objects) {
        SCOPED_TRACE(e.name);
        media::ParameterDesc d;
        ASSERT_EQ(params.get_desc(params.find(e.name), d), results::ok);
        EXPECT_EQ(d.param_class, ParamClass::Object);
        EXPECT_EQ(d.type, e.type);
        EXPECT_EQ(d.rows, 0u);
        EXPECT_EQ(d.columns, 0u);
        EXPECT_EQ(d.elements, e.elements);
        // Objects are sized in pointers: "s_2" takes two, and "s", with 0 elements, still takes
        // one.
        EXPECT_EQ(d.bytes, sizeof(void*) * std::max<std::uint32_t>(1, e.elements));
        float f = 0;
        EXPECT_EQ(params.get_float(params.find(e.name), f), results::invalid_call);
    }
    std::string_view text;
    ASSERT_EQ(params.get_string(params.find("s"), text), results::ok);
    EXPECT_EQ(text, "test");
    // Elements of an array can be found by name, and each has its own string. The index must be
    // below the element count, so s_2[2] finds nothing.
    ASSERT_EQ(params.get_string(params.find("s_2[0]"), text), results::ok);
    EXPECT_EQ(text, "test1");
    ASSERT_EQ(params.get_string(params.find("s_2[1]"), text), results::ok);
    EXPECT_EQ(text, "test2");
    EXPECT_EQ(params.find("s_2[2]"), nullptr);
    const auto* shader = params.shader(params.find("v"));
    // A shader parameter without code gives a pointer to an empty program, not null.
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(shader->empty()) << "an unset shader has no code";
}

// --- Names: elements, members, annotations -----------------------------------------------------

TEST(EffectBinaryConformance, NamesReachElementsMembersAndAnnotations)
{
    media::CompiledEffectDesc desc = read(conformance::variable_names());
    const EffectParameters& params = desc.parameters;
    // GetParameterByName with a whole name: what it finds, and the value there.
    struct Found {
        const char* name;
        bool exists;
        float value;  // checked when it exists and is a float
    };
    // An index needs an array, so b[0] is found and a[0] is not; a trailing dot, at sign or empty
    // pair of brackets finds nothing. Element, member and annotation can be chained: "i@k[0].j" is
    // member j of element 0 of annotation k of parameter i.
    constexpr Found names[] = {
        {"invalid1", false, 0}, {"a", true, 2.1f},   {"a.", false, 0},        {"a.invalid", false, 0}, {"a[]", false, 0},
        {"a[0]", false, 0},     {"a@", false, 0},    {"a@invalid", false, 0}, {"b", true, 0.0f},       {"b[]", false, 0},
        {"b[0]", true, 0.0f},   {"b[1]", false, 0},  {"c", true, 0.0f},       {"c@invalid", false, 0}, {"c@d", true, 3.0f},
        {"f", true, 0.0f},      {"f.e", true, 0.0f}, {"f.invalid", false, 0}, {"g@h[0]", true, 3.0f},  {"i@k[0].j", true, 4.0f},
    };
    for (const Found& n : names) {
        SCOPED_TRACE(n.name);
        const auto p = params.find(n.name);
        EXPECT_EQ(p != nullptr, n.exists);
        // Goes unused when get_float refuses, as it does for arrays; the 0.0 the table gives for
        // such a name is then not compared.
        float value = -1;
        if (p && platform::succeeded(params.get_float(p, value))) {
            EXPECT_EQ(value, n.value);
        }
    }
    // GetAnnotationByName on a parameter finds what "name@annotation" finds.
    EXPECT_EQ(EffectParameters::annotation(params.find("a"), "invalid"), nullptr);
    EXPECT_EQ(EffectParameters::annotation(params.find("c"), "invalid"), nullptr);
    // Both routes must give the same handle, not merely equal values.
    EXPECT_EQ(EffectParameters::annotation(params.find("c"), "d"), params.find("c@d"));
    EXPECT_EQ(EffectParameters::annotation(params.find("g"), "h[0]"), params.find("g@h[0]"));
    EXPECT_EQ(EffectParameters::annotation(params.find("i"), "k[0].j"), params.find("i@k[0].j"));
    media::ParameterDesc d;
    ASSERT_EQ(params.get_desc(params.find("c"), d), results::ok);
    EXPECT_EQ(d.annotations, 1u);
    ASSERT_EQ(params.get_desc(params.find("f"), d), results::ok);
    EXPECT_EQ(d.param_class, ParamClass::Struct);
    EXPECT_EQ(d.struct_members, 1u);
    // The technique's and the pass's annotations are read too.
    ASSERT_EQ(desc.techniques.size(), 1u);
    ASSERT_EQ(desc.techniques[0].annotations.size(), 1u);
    EXPECT_EQ(desc.techniques[0].annotations[0].name, "l");
    ASSERT_EQ(desc.techniques[0].passes.size(), 1u);
    ASSERT_EQ(desc.techniques[0].passes[0].annotations.size(), 1u);
    EXPECT_EQ(desc.techniques[0].passes[0].annotations[0].name, "m");
}

// --- States after a pass begins and after the effect ends -----------------------------------------

constexpr std::size_t states_vertex_shader_at = 271;  // vs_arr1[1], 11 tokens

class EffectBinaryStates : public test_support::HeadlessDeviceTest {};

core::Matrix matrix(std::initializer_list<float> values)
{
    core::Matrix m;
    // Fills from the first row on; cells without a value keep what core::Matrix starts with, and
    // more than 16 values would run past the matrix.
    std::copy(values.begin(), values.end(), &m.m[0][0]);
    return m;
}

// The unaltered effect uses a second world matrix. Creation must fail as a whole: no effect object
// is handed out, and the reason names the state, so that a user can see what is unsupported.
TEST_F(EffectBinaryStates, ACompiledEffectThatNeedsWhatTheDeviceLacksIsRefusedNamingTheState)
{
    std::shared_ptr<media::Effect> effect;
    std::string why;
    EXPECT_EQ(media::Effect::create(device(), bytes_of(conformance::states()), effect, &why), media::invalid_data);
    EXPECT_EQ(effect, nullptr);
    EXPECT_NE(why.find("WorldTransform[1]"), std::string::npos) << why;
}

TEST_F(EffectBinaryStates, BeginSavesWhatThePassesSetAndEndPutsItBack)
{
    const auto blob = conformance::states_for_this_device();
    std::shared_ptr<media::Effect> effect;
    std::string why;
    ASSERT_EQ(media::Effect::create(device(), bytes_of(blob), effect, &why), results::ok) << why;
    gfx::Device& d = device();

    // States the passes set are saved at begin even when no pass runs; others are not.
    d.set_render_state(gfx::RenderState::BlendOp, 1);
    // AlphaFunc is the counterpart: no pass sets it, so it isn't saved and the 2 written after
    // begin survives end, while BlendOp goes from 3 back to 1.
    d.set_render_state(gfx::RenderState::AlphaFunc, 1);
    std::uint32_t passes = 0;
    ASSERT_EQ(effect->begin(&passes, 0), results::ok);
    EXPECT_EQ(passes, 1u);
    // Changed by hand between begin and end, with no pass run, so what end puts back must have
    // been saved by begin.
    d.set_render_state(gfx::RenderState::BlendOp, 3);
    d.set_render_state(gfx::RenderState::AlphaFunc, 2);
    ASSERT_EQ(effect->end(), results::ok);
    EXPECT_EQ(d.render_state(gfx::RenderState::BlendOp), 1u);
    EXPECT_EQ(d.render_state(gfx::RenderState::AlphaFunc), 2u);

    // begin_pass applies the states; end_pass restores nothing; end restores the world matrix.
    const core::Matrix before = matrix({-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Starting values that differ from what the pass sets, so a state the pass failed to apply
    // would show.
    d.set_sampler_state(1, gfx::SamplerState::MipFilter, 0);
    d.set_render_state(gfx::RenderState::ZEnable, 0);
    d.set_transform(gfx::TransformType::World, before);
    ASSERT_EQ(effect->begin(&passes, 0), results::ok);
    EXPECT_EQ(d.transform(gfx::TransformType::World), before);
    ASSERT_EQ(effect->begin_pass(0), results::ok);
    // Passes don't nest: a second begin_pass before end_pass is refused and must not disturb what
    // the first applied, which the next checks look at.
    EXPECT_EQ(effect->begin_pass(0), results::invalid_call);
    EXPECT_EQ(d.transform(gfx::TransformType::World), matrix({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4}));
    EXPECT_EQ(d.transform(gfx::TransformType::View), matrix({4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6}));
    EXPECT_EQ(d.render_state(gfx::RenderState::BlendOp), 2u);
    ASSERT_NE(d.vertex_shader(), nullptr);
    const auto tokens = d.vertex_shader()->function();
    // The expected tokens are cut out of the blob by position, so states_vertex_shader_at has to
    // follow any change of the effect's bytes.
    const auto expected = conformance::states().subspan(states_vertex_shader_at, 11);
    EXPECT_TRUE(std::equal(tokens.begin(), tokens.end(), expected.begin(), expected.end())) << "the element vs_arr1[1] is bound";
    ASSERT_EQ(effect->end_pass(), results::ok);
    EXPECT_EQ(d.render_state(gfx::RenderState::BlendOp), 2u);
    EXPECT_NE(d.render_state(gfx::RenderState::ZEnable), 0u);
    EXPECT_EQ(d.sampler_state(1, gfx::SamplerState::MipFilter), static_cast<std::uint32_t>(gfx::TextureFilter::Linear));
    EXPECT_EQ(d.texture_stage_state(3, gfx::TextureStageState::AlphaOp), 4u);
    ASSERT_EQ(effect->end(), results::ok);
    EXPECT_EQ(d.transform(gfx::TransformType::World), before);
    EXPECT_EQ(d.vertex_shader(), nullptr);

    // Without end, nothing is restored.
    d.set_render_state(gfx::RenderState::BlendOp, 1);
    ASSERT_EQ(effect->begin(&passes, 0), results::ok);
    d.set_render_state(gfx::RenderState::BlendOp, 3);
    // Destroying the effect between begin and end must not touch the device: BlendOp keeps the 3
    // set by hand instead of going back to 1.
    effect.reset();
    EXPECT_EQ(d.render_state(gfx::RenderState::BlendOp), 3u);
}

// --- Expression results ---------------------------------------------------------------------------

// A constant of an expression's table: the parameter it names, its first float4 register, and
// the values of its registers (four per register), given to the test as rows of a matrix.
struct Constant {
    const char* name;
    std::uint32_t first_register;
    // The length must be a multiple of four, because rows and register counts are worked out by
    // dividing it by 4.
    std::vector<float> registers;
};

// Builds the parameters directly, without an effect file, so that an expression can be bound to
// them by name. All values share one list of words and each parameter records where its own begin:
// with opvects() these are words 0, 4 and 8.
EffectParameters parameters_of(std::span<const Constant> constants)
{
    std::vector<media::EffectParameter> params;
    std::vector<std::uint32_t> words;
    for (const Constant& c : constants) {
        media::EffectParameter p;
        p.name = c.name;
        p.type = ParamType::Float;
        p.rows = static_cast<std::uint32_t>(c.registers.size() / 4);
        // One register makes a vector, more make a matrix with a row per register; a
        // three-register g_Selector becomes 3 x 4.
        p.param_class = p.rows == 1 ? ParamClass::Vector : ParamClass::MatrixRows;
        p.columns = 4;
        p.first_word = static_cast<std::uint32_t>(words.size());
        p.word_count = static_cast<std::uint32_t>(c.registers.size());
        for (float f : c.registers) words.push_back(std::bit_cast<std::uint32_t>(f));
        params.push_back(p);
    }
    return {std::move(params), std::move(words), {}};
}

// opvect1 = {0.0, -0.0, -2.2, 3.402823466e+38}, opvect2 = {1.0, 2.0, -3.0, 4.0}, opvect3 = opvect1,
// in registers c0, c1 and c2.
const std::vector<Constant>& opvects()
{
    // Static because assemble() takes a span of it by default and a span doesn't keep its data
    // alive.
    static const std::vector<Constant> constants = {
        {"opvect1", 0, {0.0f, -0.0f, -2.2f, 3.402823466e+38f}},
        {"opvect2", 1, {1.0f, 2.0f, -3.0f, 4.0f}},
        {"opvect3", 2, {0.0f, -0.0f, -2.2f, 3.402823466e+38f}},
    };
    return constants;
}

struct Operand {
    // The offset counts single components, not registers: in the input table 4 is the first
    // component of c1 and 0x20 that of c8.
    std::uint32_t table, offset;
    bool relative = false;  // moved by 4 x the value at (index_table, index_offset)
    std::uint32_t index_table = 0, index_offset = 0;
};
struct Instruction {
    std::uint32_t opcode;  // the operation, scalar-first flag and component count, as compiled
    std::vector<Operand> inputs;
    Operand output;
};
// Table numbers as they stand in the tokens: literals, input constants, outputs and temporaries.
constexpr std::uint32_t lit = 1, in = 2, out = 4, tmp = 7;

// (table, offset) indexed by the value at (index_table, index_offset).
Operand rel(std::uint32_t index_table, std::uint32_t index_offset, std::uint32_t table, std::uint32_t offset)
{
    return {table, offset, true, index_table, index_offset};
}

// Puts the first character in the low byte, the order the format uses for its tags: "CTAB" becomes
// 0x42415443. It reads exactly four characters, which must be there.
std::uint32_t word4(const char* s) { return static_cast<std::uint32_t>(s[0]) | s[1] << 8 | s[2] << 16 | s[3] << 24; }

// An expression in the FX token format, its constant table naming `constants`.
std::vector<std::uint32_t> assemble(const std::vector<Instruction>& code, const std::vector<double>& literals,
                                    std::span<const Constant> constants = opvects())
{
    // The stream is a version word, then three blocks and an end token. Each block is written as a
    // shader comment, with its length in the token's upper half and a four-letter tag first. The
    // length covers the tag as well as the contents.
    std::vector<std::uint32_t> w = {0x46580200};
    // CTAB: header (7 words), the constants (5 words each), then the names, each padded to words.
    const auto count = static_cast<std::uint32_t>(constants.size());
    // Offsets in this table are bytes from its own start. The 7-word header is 28 bytes long, so
    // 28 is both the header's size and the place where the constants begin.
    std::vector<std::uint32_t> ctab = {28, 0, 0x46580200, count, 28, 0, 0};
    std::vector<std::uint32_t> names;
    for (const Constant& c : constants) {
        // Where this name will stand: after the header, after all the 20-byte constants, and after
        // the names gathered so far. With three constants the first name is at 28 + 60 = 88.
        const std::uint32_t at = 28 + count * 20 + static_cast<std::uint32_t>(names.size()) * 4;
        // The low half, 2, marks a float4 register and the high half gives its number, so opvect2
        // in c1 is 0x00010002. The register count follows.
        ctab.insert(ctab.end(), {at, 2u | c.first_register << 16, static_cast<std::uint32_t>(c.registers.size() / 4), 0, 0});
        std::string name = c.name;
        // Rounds up to whole words and adds at least one zero byte: seven letters take 8 bytes,
        // and so do the four of "m4x4", which would otherwise run into the next name.
        name.resize((name.size() / 4 + 1) * 4, '\0');
        for (std::size_t i = 0; i < name.size(); i += 4) names.push_back(word4(name.c_str() + i));
    }
    ctab.insert(ctab.end(), names.begin(), names.end());
    w.push_back(static_cast<std::uint32_t>(ctab.size() + 1) << 16 | 0xFFFE);
    w.push_back(word4("CTAB"));
    w.insert(w.end(), ctab.begin(), ctab.end());
    // Two words for each double, one for the count and one for the tag: twelve literals give 26.
    w.push_back(static_cast<std::uint32_t>(literals.size() * 2 + 2) << 16 | 0xFFFE);
    w.push_back(word4("CLIT"));
    w.push_back(static_cast<std::uint32_t>(literals.size()));
    for (double d : literals) {
        std::uint32_t halves[2];
        std::memcpy(halves, &d, 8);
        w.insert(w.end(), halves, halves + 2);
    }
    std::vector<std::uint32_t> fxlc = {static_cast<std::uint32_t>(code.size())};
    const auto operand = [&](const Operand& o) {
        // A relative operand takes five words, a plain one three. The index's own place comes
        // before the place it moves.
        if (o.relative)
            fxlc.insert(fxlc.end(), {1u, o.index_table, o.index_offset, o.table, o.offset});
        else
            fxlc.insert(fxlc.end(), {0u, o.table, o.offset});
    };
    for (const Instruction& i : code) {
        // Outputs are written like inputs, so the assembler can also make a relative output, which
        // the last test relies on.
        fxlc.insert(fxlc.end(), {i.opcode, static_cast<std::uint32_t>(i.inputs.size())});
        for (const Operand& o : i.inputs) operand(o);
        operand(i.output);
    }
    w.push_back(static_cast<std::uint32_t>(fxlc.size() + 1) << 16 | 0xFFFE);
    w.push_back(word4("FXLC"));
    w.insert(w.end(), fxlc.begin(), fxlc.end());
    w.push_back(0x0000FFFF);
    return w;
}

std::vector<Instruction> per_component(std::uint32_t opcode)
{
    std::vector<Instruction> code;
    for (std::uint32_t i = 0; i < 4; ++i) code.push_back({opcode, {{in, i}}, {out, i}});
    return code;
}

struct OperationCase {
    const char* comment;
    std::vector<Instruction> code;
    std::vector<double> literals;
    // Expected bits, so that infinities, -0.0 and denormal results can be written exactly.
    std::uint32_t result[4];
    // 0 means the same float, apart from the two zeros, which compare_float treats as equal; only
    // rsq is allowed 1.
    unsigned ulps;
    std::vector<Constant> constants = opvects();
};

// Literals of the relative cases: zeros, with the rows of an identity matrix at `identity`
// (rows of four, which a relative read picks one of) and `extra` after it.
std::vector<double> identity_literals(std::size_t count, std::size_t identity, std::vector<double> extra = {})
{
    std::vector<double> literals(count, 0.0);
    // A step of five walks down the diagonal of a 4 x 4 block. The dot product of a vector and row
    // n of that block is the vector's component n, which is how an expression picks a component by
    // a computed index.
    for (std::size_t k = 0; k < 4; ++k) literals[identity + k * 5] = 1.0;
    // The caller's count must cover identity + 16 + the extras: reladdr2 asks for 68 = 48 + 16 +
    // 4.
    std::copy(extra.begin(), extra.end(), literals.begin() + static_cast<std::ptrdiff_t>(identity + 16));
    return literals;
}

TEST(EffectBinaryConformance, ExpressionOperationsGiveD3DXsResults)
{
    // Twelve literals, because the dot and dotswiz cases read literal 8 for the components they
    // leave at zero.
    const std::vector<double> none(12, 0.0);
    std::vector<double> hundredth(8, 0.0), tiny(16, 0.0);
    hundredth[4] = 1e-2;
    // Adding -3e-12 to -2.2 and then taking -2.2 away gives 0 in float, whose steps near 2.2 are
    // about 2.4e-7. The "prec" case expects about -3e-12, so temporaries must keep more precision
    // than float.
    tiny[12] = 1e-12;
    // The results can be followed by hand from the opvects: add gives -2.2 - 3 = -5.2 (0xc0a66666)
    // in the third place, and dot gives 1 + 4 + 9 + 16 = 30 (0x41f00000). The fourth component,
    // the largest finite float, times 4 overflows to infinity in mul, while adding 4 leaves it
    // unchanged.
    const OperationCase cases[] = {
        {"1 / op", per_component(0x10300001), none, {0x7f800000, 0xff800000, 0xbee8ba2e, 0x00200000}, 0},
        {"rsq", per_component(0x10700001), none, {0x7f800000, 0x7f800000, 0x3f2c985c, 0x1f800001}, 1},
        {"mul", {{0x20500004, {{in, 0}, {in, 4}}, {out, 0}}}, none, {0x00000000, 0x80000000, 0x40d33334, 0x7f800000}, 0},
        {"add", {{0x20400004, {{in, 0}, {in, 4}}, {out, 0}}}, none, {0x3f800000, 0x40000000, 0xc0a66666, 0x7f7fffff}, 0},
        {"lt", {{0x20200004, {{in, 0}, {in, 4}}, {out, 0}}}, none, {0x3f800000, 0x3f800000, 0x00000000, 0x00000000}, 0},
        {"ge", {{0x20300004, {{in, 0}, {in, 4}}, {out, 0}}}, none, {0x00000000, 0x00000000, 0x3f800000, 0x3f800000}, 0},
        {"neg", {{0x10100004, {{in, 0}}, {out, 0}}}, none, {0x80000000, 0x00000000, 0x400ccccd, 0xff7fffff}, 0},
        {"rcp", per_component(0x10300001), none, {0x7f800000, 0xff800000, 0xbee8ba2e, 0x00200000}, 0},
        {"frac", {{0x10400004, {{in, 0}}, {out, 0}}}, none, {0x00000000, 0x00000000, 0x3f4ccccc, 0x00000000}, 0},
        {"min", {{0x20000004, {{in, 0}, {in, 4}}, {out, 0}}}, none, {0x00000000, 0x80000000, 0xc0400000, 0x40800000}, 0},
        {"max", {{0x20100004, {{in, 0}, {in, 4}}, {out, 0}}}, none, {0x3f800000, 0x40000000, 0xc00ccccd, 0x7f7fffff}, 0},
        {"sin", {{0x10800004, {{in, 0}}, {out, 0}}}, none, {0x00000000, 0x80000000, 0xbf4ef99e, 0xbf0599b3}, 0},
        {"cos", {{0x10900004, {{in, 0}}, {out, 0}}}, none, {0x3f800000, 0x3f800000, 0xbf16a803, 0x3f5a5f96}, 0},
        {"den mul",
         [] {
             auto code = per_component(0x10300001);
             // The reciprocals go to temporaries first and are then multiplied by 0.01. The fourth
             // is the denormal 0x00200000; 2097152 x 0.01 is 20971.52, which rounds to 0x51ec, so
             // flushing denormals to zero would break this case.
             for (std::uint32_t i = 0; i < 4; ++i) code[i].output = {tmp, i};
             code.push_back({0xa0500004, {{lit, 4}, {tmp, 0}}, {out, 0}});
             return code;
         }(),
         hundredth,
         {0x7f800000, 0xff800000, 0xbb94f209, 0x000051ec},
         0},
        {"dot",
         {{0x50000004, {{in, 0}, {in, 4}}, {out, 1}},
          {0x50000004, {{in, 4}, {in, 4}}, {out, 2}},
          {0x10000001, {{lit, 8}}, {out, 0}},
          {0x10000001, {{lit, 8}}, {out, 3}}},
         none,
         {0x00000000, 0x7f800000, 0x41f00000, 0x00000000},
         0},
        {"prec",
         {{0xa0500004, {{lit, 12}, {in, 4}}, {tmp, 0}},
          {0x20400004, {{in, 0}, {tmp, 0}}, {tmp, 4}},
          {0x10100004, {{in, 8}}, {tmp, 0}},
          {0x20400004, {{tmp, 0}, {tmp, 4}}, {out, 0}}},
         tiny,
         {0x2b8cbccc, 0x2c0cbccc, 0xac531800, 0x00000000},
         0},
        {"dotswiz",
         {{0xa0500001, {{in, 2}, {in, 4}}, {tmp, 0}},
          {0xa0500001, {{in, 0}, {in, 5}}, {tmp, 1}},
          {0xa0400001, {{tmp, 1}, {tmp, 0}}, {out, 0}},
          {0x70e00001, {{in, 2}, {in, 2}, {in, 0}, {in, 4}, {in, 5}, {in, 6}}, {out, 1}},
          {0x70e00001, {{in, 2}, {in, 2}, {in, 2}, {in, 0}, {in, 4}, {in, 4}, {in, 5}, {in, 5}}, {out, 2}},
          {0x10000001, {{lit, 8}}, {out, 3}}},
         none,
         {0xc00ccccd, 0xc0d33334, 0xc10ccccd, 0x00000000},
         0},
        // float4(opvect1[g_iVect.z], g_iVect[opvect2.y + 1], g_Selector[4 + g_iVect.w].x + g_Selector[7 + g_iVect.w].y,
        //        g_Selector[g_iVect.w].x + g_Selector[g_iVect.x].y): a component picked by an identity row, and
        // registers past the array, which read zero or whatever the table holds there.
        {"reladdr",
         {{0x50000004, {{in, 0x20}, rel(in, 0x2a, lit, 0x2c)}, {out, 0}},
          {0x10400001, {{in, 0x25}}, {tmp, 0}},
          {0x10100001, {{tmp, 0}}, {tmp, 4}},
          {0xa0400001, {{in, 0x25}, {lit, 0x2c}}, {tmp, 0}},
          {0xa0400001, {{tmp, 0}, {tmp, 4}}, {tmp, 8}},
          {0x50000004, {{in, 0x28}, rel(tmp, 8, lit, 0x2c)}, {out, 1}},
          {0xa0400001, {rel(in, 0x2b, in, 0x10), rel(in, 0x2b, in, 0x1d)}, {out, 2}},
          {0xa0400001, {rel(in, 0x28, in, 0x01), rel(in, 0x2b, in, 0x00)}, {out, 3}}},
         identity_literals(60, 44),
         {0xc00ccccd, 0x3f800000, 0x00000000, 0x41200000},
         0,
         {{"g_Selector", 0, {0, 0, 0, 0, 10, 10, 10, 10, 5001, 5002, 5003, 5004}},
          {"opvect1", 8, {0.0f, -0.0f, -2.2f, 3.402823466e+38f}},
          {"opvect2", 9, {1.0f, 2.0f, -3.0f, 4.0f}},
          {"g_iVect", 10, {4, 3, 2, 1}}}},
        // float4(dot(m4x4[3 + g_iVect.z], m4x4[g_iVect.w * 2]), ts3.ts[g_iVect.x].fv, vec3[g_iVect.z],
        //        float3(1, 2, 3)[g_iVect.w]): rows past a matrix and elements past an array read zero.
        {"reladdr2",
         {{0x50000004, {{in, 0x18}, rel(in, 0x2e, lit, 0x3c)}, {tmp, 0}},
          {0x50000004, {{in, 0x1c}, rel(in, 0x2e, lit, 0x3c)}, {tmp, 1}},
          {0x50000004, {{in, 0x20}, rel(in, 0x2e, lit, 0x3c)}, {tmp, 2}},
          {0x50000004, {{in, 0x24}, rel(in, 0x2e, lit, 0x3c)}, {tmp, 3}},
          {0xa0400001, {{in, 0x2f}, {in, 0x2f}}, {tmp, 4}},
          {0x50000004, {{in, 0x18}, rel(tmp, 4, lit, 0x30)}, {tmp, 8}},
          {0x50000004, {{in, 0x1c}, rel(tmp, 4, lit, 0x30)}, {tmp, 9}},
          {0x50000004, {{in, 0x20}, rel(tmp, 4, lit, 0x30)}, {tmp, 10}},
          {0x50000004, {{in, 0x24}, rel(tmp, 4, lit, 0x30)}, {tmp, 11}},
          {0x50000004, {{tmp, 0}, {tmp, 8}}, {out, 0}},
          {0x50000003, {{in, 0x28}, rel(in, 0x2e, lit, 0x30)}, {out, 2}},
          {0x70e00001,
           {{lit, 0x41}, {lit, 0x42}, {lit, 0x40}, rel(in, 0x2f, lit, 0x30), rel(in, 0x2f, lit, 0x31), rel(in, 0x2f, lit, 0x32)},
           {out, 3}},
          {0xa0500001, {{in, 0x2c}, {lit, 0x40}}, {tmp, 0}},
          {0x10000001, {rel(tmp, 0, in, 0x04)}, {out, 1}}},
         identity_literals(68, 48, {3.0, 1.0, 2.0, 0.0}),
         {0x00000000, 0x00000000, 0x447ac000, 0x40000000},
         0,
         {{"ts3", 0, {1, 2, 3, 0, 4, 0, 0, 0, 5, 6, 7, 8, 9, 10, 11, 0, 12, 0, 0, 0, 13, 14, 15, 16}},
          {"m4x4", 6, {11, 21, 31, 41, 12, 22, 32, 42, 13, 23, 33, 43, 14, 24, 34, 44}},
          {"vec3", 10, {1001, 1002, 1003, 0}},
          {"g_iVect", 11, {4, 3, 2, 1}}}},
    };
    // In reladdr the last output is g_Selector[1].x + g_Selector[4].y. Offset 0 moved by 4 x 1
    // reads 10; offset 1 moved by 4 x 4 falls in a register that no constant fills and reads 0, so
    // the sum is 10 (0x41200000).
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(c.comment);
        const EffectParameters params = parameters_of(c.constants);
        std::string error;
        auto expression = media::Preshader::parse(assemble(c.code, c.literals, c.constants), error);
        ASSERT_NE(expression, nullptr) << error;
        // The order matters: the names in the constant table must be bound to parameters before
        // evaluate can read their values, and output() reports what evaluate computed.
        ASSERT_TRUE(expression->bind(params, error)) << error;
        expression->evaluate(params);
        for (std::uint32_t j = 0; j < 4; ++j)
            EXPECT_TRUE(compare_float(expression->output(j), std::bit_cast<float>(c.result[j]), c.ulps))
                << "component " << j << ": got " << std::hex << std::bit_cast<std::uint32_t>(expression->output(j)) << ", expected "
                << c.result[j];
    }
}

// Not from Wine: an index from a stranger's expression (negative, huge, not a number) reads
// zero rather than memory past a table, and an output cannot be addressed relatively.
TEST(EffectBinaryConformance, RelativeReadsOutsideTheirTablesReadZero)
{
    // All four reads start from offset 4, the first component of values. Index -1 would move that
    // to offset 0, which is inside the table and holds -1.0, yet zero is expected: a negative
    // index is out of range whatever the sum. 0.6 becomes 1 and reads offset 8, the 5.
    const std::vector<Constant> constants = {{"index", 0, {-1.0f, 1e30f, std::numeric_limits<float>::quiet_NaN(), 0.6f}},
                                             {"values", 1, {1, 2, 3, 4, 5, 6, 7, 8}}};
    const EffectParameters params = parameters_of(constants);
    const std::vector<Instruction> code = {
        {0x10000001, {rel(in, 0, in, 4)}, {out, 0}},
        {0x10000001, {rel(in, 1, in, 4)}, {out, 1}},
        {0x10000001, {rel(in, 2, in, 4)}, {out, 2}},
        {0x10000001, {rel(in, 3, in, 4)}, {out, 3}},  // 0.6 rounds to the next register
    };
    std::string error;
    auto expression = media::Preshader::parse(assemble(code, {}, constants), error);
    ASSERT_NE(expression, nullptr) << error;
    ASSERT_TRUE(expression->bind(params, error)) << error;
    expression->evaluate(params);
    EXPECT_EQ(expression->output(0), 0.0f);
    EXPECT_EQ(expression->output(1), 0.0f);
    EXPECT_EQ(expression->output(2), 0.0f);
    EXPECT_EQ(expression->output(3), 5.0f);

    const std::vector<Instruction> relative_output = {{0x10000001, {{in, 4}}, rel(in, 0, out, 0)}};
    // Refused already by parse, before any parameters are bound.
    EXPECT_EQ(media::Preshader::parse(assemble(relative_output, {}, constants), error), nullptr);
}

}  // namespace
