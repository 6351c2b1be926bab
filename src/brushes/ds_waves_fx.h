// brushes/ds_waves_fx.h: DS_WavesFX, waves that run across the masked part of the layer.
//
// The effect displaces the picture along "direction_n" by a sine of the position along
// "direction": the wave's direction comes from the angle (degrees, turned clockwise in
// screen terms), the displacement is across it or, with the reverse flag, along it. Effect
// resource_ids::waves_effect; brush time runs at 25 per second.
// Depends on brushes/ds_fx_constructor.h, params/param_binder.h. Threading: the render thread.
#pragma once

#include <array>

#include "brushes/ds_fx_constructor.h"
#include "params/field_list.h"
#include "params/param_binder.h"

class DS_WavesFX final : public DS_FX_Constructor {
public:
    static constexpr std::int32_t current_version = 1;

    DS_WavesFX();
    // Copies every value and binds the copy's own controllers, then recomputes its vectors.
    DS_WavesFX(const DS_WavesFX& other);

    // Record (any version): amplitude, wavelength (uint32, notifying), angle (uint32) and
    // reverse flag (int32) stored directly, the brush base part.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override { return std::make_unique<DS_WavesFX>(*this); }

    void draw(DS_ABRender& layer) override;

    UINTSclaleTo<float> amplitude{50, 0.00025f, 0.0f};    // output 0.0125, in picture widths
    UINTSclaleTo<float> wavelength{50, 0.0005f, 0.001f};  // output 0.026; frequency = 1 / it
    MediaParamT<std::uint32_t> angle{0};                  // degrees
    MediaParamT<std::int32_t> reverse{0};                 // non-zero: displace along the wave
    std::array<float, 4> direction{};                     // from angle and reverse
    std::array<float, 4> direction_n{};

private:
    void compute_vectors();

    ParamBinder<DS_WavesFX> binder_{*this};
};
