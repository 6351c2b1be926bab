// support/fx_writer.h: small compiled Direct3D 9 effects (the fx_2_0 form) made by the tests
// themselves: numeric and object parameters, samplers with their sampler_state blocks,
// techniques of passes with their states, objects' data (shader tokens) and states whose value
// names a parameter. Only what the tests need; values are given as the words the file holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// A value as a compiled effect stores it: type and class (D3DXPARAMETER_TYPE and _CLASS
// numbers), rows and columns for numbers, and its words (object numbers for objects).
struct FxValue {
    std::uint32_t type = 2;
    std::uint32_t param_class = 0;
    std::uint32_t rows = 1;
    std::uint32_t columns = 1;
    std::vector<std::uint32_t> words;
};
FxValue fx_int(std::uint32_t value);
FxValue fx_float4(float x, float y, float z, float w);
FxValue fx_object(std::uint32_t type, std::uint32_t object);  // e.g. 7 texture2D, 15 pixel shader

// `operation` from the effect state table, its index, and its value; a non-empty `source`
// names the parameter whose value the state takes instead.
struct FxState {
    std::uint32_t operation = 0;
    std::uint32_t index = 0;
    FxValue value;
    std::string source;
};

class FxWriter {
public:
    FxWriter& parameter(std::string name, FxValue value);
    FxWriter& sampler(std::string name, std::vector<FxState> states);
    // Appends a pass to `technique` (made on first use).
    FxWriter& pass(const std::string& technique, std::vector<FxState> states);
    FxWriter& object(std::uint32_t number, std::vector<std::uint32_t> data);

    [[nodiscard]] std::vector<std::byte> finish() const;

private:
    struct Param {
        std::string name;
        FxValue value;
        bool is_sampler = false;
        std::vector<FxState> states;
    };
    struct Technique {
        std::string name;
        std::vector<std::vector<FxState>> passes;
    };
    std::vector<Param> params_;
    std::vector<Technique> techniques_;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> objects_;
};

}  // namespace test_support
