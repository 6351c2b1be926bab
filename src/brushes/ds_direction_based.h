// brushes/ds_direction_based.h: DS_DirectionBased, brushes that move along a direction.
//
// Holds a movement's length (amplitude) and its direction as an angle in degrees; the unit
// vector (cos a, sin a) with a = 360 - angle is recomputed whenever the angle changes through
// its controller, and when the description is made or copied (reading stores the angle
// without telling anyone).
// Depends on brushes/ds_fx_constructor.h, params. Threading: the render thread only.
#pragma once

#include <array>
#include <cstdint>

#include "brushes/ds_fx_constructor.h"
#include "params/field_list.h"
#include "params/param_binder.h"

class DS_DirectionBased : public DS_FX_Constructor {
public:
    static constexpr std::int32_t current_version = 1;

    ~DS_DirectionBased() override = default;

    // Record (any version): amplitude (uint32, notifying), angle (uint32, stored directly),
    // the brush base part.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    UINTSclaleTo<float> amplitude;        // length of the movement
    MediaParamT<std::uint32_t> angle{0};  // degrees
    std::array<float, 4> direction{};     // (cos a, sin a, 0, 0), a = 360 - angle

protected:
    // The kind's speed and effect as DS_FX_Constructor takes them; the amplitude's default.
    DS_DirectionBased(std::uint32_t speed_value, float speed_scale, std::int32_t effect_id, std::uint32_t amplitude_value,
                      float amplitude_scale);
    // Copies every value and binds the copy's own controller, then recomputes the direction.
    DS_DirectionBased(const DS_DirectionBased& other);

private:
    void compute_direction();

    ParamBinder<DS_DirectionBased> binder_{*this};
};
