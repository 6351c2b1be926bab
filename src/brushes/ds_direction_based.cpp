/*
 * Base for brushes with an amplitude and an angle, keeping a direction vector derived from the
 * angle. Both constructors tie angle to compute_direction through binder_ and compute the vector
 * once; the record holds the angle and not the vector.
 */
#include "brushes/ds_direction_based.h"

#include <numbers>

#include "core/math.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"

DS_DirectionBased::DS_DirectionBased(std::uint32_t speed_value, float speed_scale, std::int32_t effect_id, std::uint32_t amplitude_value,
                                     float amplitude_scale)
    : DS_FX_Constructor(speed_value, speed_scale, effect_id), amplitude(amplitude_value, amplitude_scale, 0.0f)
{
    binder_.bind(angle, &DS_DirectionBased::compute_direction);
    compute_direction();
}

DS_DirectionBased::DS_DirectionBased(const DS_DirectionBased& other)
    : DS_FX_Constructor(other), amplitude(other.amplitude), angle(other.angle)
{
    // The copy binds its own angle, and direction is computed anew because the initialiser list
    // does not copy it.
    binder_.bind(angle, &DS_DirectionBased::compute_direction);
    compute_direction();
}

void DS_DirectionBased::compute_direction()
{
    // Subtracting from 360 reverses the sense of the turn: 90 becomes 270 degrees, about 4.712
    // radians. An angle of 0 becomes a full turn, which leaves the vector at (1, 0, 0, 0) apart
    // from rounding.
    const float a = static_cast<float>(360.0 - static_cast<double>(angle.value())) * std::numbers::pi_v<float> / 180.0f;
    const core::Vector4 d = core::vec4_transform({1, 0, 0, 0}, core::matrix_rotation_z(a));
    direction = {d.x, d.y, d.z, d.w};
}

void DS_DirectionBased::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_DirectionBased::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_DirectionBased", current_version, *this); }

void DS_DirectionBased::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_DirectionBased::fields(params::FieldList& f)
{
    // Amplitude, angle, then the base part is the record's order, which existing documents rely
    // on.
    f.param("amplitude", amplitude, params::Apply::notify);
    f.param("angle", angle, params::Apply::stored);
    f.base<DS_FX_Constructor>(*this);
}
