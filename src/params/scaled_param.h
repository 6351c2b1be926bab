// params/scaled_param.h: unsigned parameters with a scaled output.
//
// UINTSclaleTo<T> holds an unsigned value (the stored setting) and derives an output from it:
// output = value × scale + offset, as a float or as the low byte of the truncated result (no
// clamping: 257.5 gives 1). It is at once the parameter and a controller attached to itself,
// after its mirror, so the output is fresh before any owner callback runs. Only the value is
// stored in documents; owners set scale and offset, which also refresh the output.
// MediaFloat<unsigned int> is the same thing under the name some classes use.
// Depends on params/media_param_t.h. Single-threaded.
#pragma once

#include <concepts>
#include <cstdint>

#include "params/media_param_t.h"

namespace params {

// value × scale + offset in single precision, the value taken as unsigned.
[[nodiscard]] float scaled_float(std::uint32_t value, float scale, float offset);
// The same sum truncated toward zero to a 32-bit integer, low byte kept. A sum outside the
// int32 range (or NaN) truncates to 0x80000000, as the x86 conversion does, giving 0.
[[nodiscard]] std::uint8_t scaled_byte(std::uint32_t value, float scale, float offset);

}  // namespace params

template <class T>
requires std::same_as<T, float> || std::same_as<T, unsigned char>
class UINTSclaleTo : public MediaParamT<unsigned int>, public MediaControlT<MediaParamT<unsigned int>> {
public:
    explicit UINTSclaleTo(unsigned int value = 0, float scale = 1.0f, float offset = 0.0f)
        : MediaParamT<unsigned int>(value), scale_(scale), offset_(offset)
    {
        attach_to(*this);
        recompute();
    }
    UINTSclaleTo(const UINTSclaleTo& other)
        : MediaParamT<unsigned int>(other), MediaControlT<MediaParamT<unsigned int>>(), scale_(other.scale_), offset_(other.offset_)
    {
        attach_to(*this);
        recompute();
    }

    [[nodiscard]] T output() const { return output_; }
    [[nodiscard]] float scale() const { return scale_; }
    [[nodiscard]] float offset() const { return offset_; }
    void set_scale(float scale)
    {
        scale_ = scale;
        recompute();
    }
    void set_offset(float offset)
    {
        offset_ = offset;
        recompute();
    }

    void value_changed(MediaControl*) override { recompute(); }

private:
    void recompute()
    {
        if constexpr (std::same_as<T, float>) {
            output_ = params::scaled_float(value(), scale_, offset_);
        } else {
            output_ = params::scaled_byte(value(), scale_, offset_);
        }
    }

    T output_{};
    float scale_ = 1.0f;   // multiplies the value
    float offset_ = 0.0f;  // added after scaling
};

template <class Value>
class MediaFloat : public UINTSclaleTo<float> {
    static_assert(std::same_as<Value, unsigned int>, "MediaFloat exists for unsigned int only");

public:
    using UINTSclaleTo<float>::UINTSclaleTo;
};
