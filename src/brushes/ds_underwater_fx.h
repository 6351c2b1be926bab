// brushes/ds_underwater_fx.h: DS_UnderwaterFX, the wobble of a scene seen under water.
//
// The effect (resource_ids::underwater_effect) shifts where the scene is read by crossing sine waves:
// "frequency" holds waves per picture width and per picture height (one over the wavelength,
// the width's share scaled by the picture's aspect so the waves stay round), "amplitude" the
// shift in picture sizes, "time" their phase. Brush time runs at 25 per second.
// This kind lives only inside the underwater layer (FakeUndervater), which owns one and draws
// it over the scene drawn so far; it is never registered as a scene object of its own.
// Depends on brushes/ds_fx_constructor.h. Threading: the render thread.
#pragma once

#include "brushes/ds_fx_constructor.h"
#include "params/field_list.h"

class DS_UnderwaterFX final : public DS_FX_Constructor {
public:
    static constexpr std::int32_t current_version = 1;

    DS_UnderwaterFX();
    DS_UnderwaterFX(const DS_UnderwaterFX&) = default;

    // Record (any version): amplitude, wavelength (uint32, notifying), the brush base part.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override { return std::make_unique<DS_UnderwaterFX>(*this); }

    void draw(DS_ABRender& layer) override;

    UINTSclaleTo<float> amplitude{50, 0.000125f, 0.0f};  // output 0.00625, in picture sizes
    UINTSclaleTo<float> wavelength{50, 0.002f, 0.001f};  // output 0.101, in picture heights
};
