// brushes/ds_light_fx.h: DS_LightFX, a light that blinks inside its mask.
//
// The light's strength "multiplier" is the intensity times a blink factor of the brush time
// T: a smooth sine (mode 0), the same sine cut to on and off (mode 1), or a flicker of smooth
// noise (mode 2 and above). Effect resource_ids::light_effect; brush time runs at 40 per second.
// Depends on brushes/ds_fx_constructor.h. Threading: the render thread only.
#pragma once

#include "brushes/ds_fx_constructor.h"
#include "params/field_list.h"

class DS_LightFX final : public DS_FX_Constructor {
public:
    static constexpr std::int32_t current_version = 1;

    DS_LightFX();
    DS_LightFX(const DS_LightFX&) = default;

    // Record (any version): intensity (uint32, notifying), mode (int32), the brush base part.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override { return std::make_unique<DS_LightFX>(*this); }

    void draw(DS_ABRender& layer) override;
    // The value "multiplier" gets at brush time `time`.
    [[nodiscard]] float multiplier(float time) const;

    UINTSclaleTo<float> intensity{40, 0.01f, 0.0f};  // percent; output 0.4 = peak multiplier
    MediaParamT<std::int32_t> mode{0};               // 0 smooth, 1 on/off, 2+ flicker
};
