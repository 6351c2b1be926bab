#include "brushes/ds_direction_based.h"

#include <numbers>

#include "document/record_writer.h"
#include "gfx/math.h"
#include "params/param_io.h"

DS_DirectionBased::DS_DirectionBased(std::uint32_t speed_value, float speed_scale, std::int32_t effect_id,
                                     std::uint32_t amplitude_value, float amplitude_scale)
    : DS_FX_Constructor(speed_value, speed_scale, effect_id),
      amplitude(amplitude_value, amplitude_scale, 0.0f) {
    binder_.bind(angle, &DS_DirectionBased::compute_direction);
    compute_direction();
}

DS_DirectionBased::DS_DirectionBased(const DS_DirectionBased& other)
    : DS_FX_Constructor(other), amplitude(other.amplitude), angle(other.angle) {
    binder_.bind(angle, &DS_DirectionBased::compute_direction);
    compute_direction();
}

void DS_DirectionBased::compute_direction() {
    const float a =
        static_cast<float>(360.0 - static_cast<double>(angle.value())) * std::numbers::pi_v<float> / 180.0f;
    const gfx::Vector4 d = gfx::vec4_transform({1, 0, 0, 0}, gfx::matrix_rotation_z(a));
    direction = {d.x, d.y, d.z, d.w};
}

void DS_DirectionBased::read(document::RecordReader& in, std::int32_t /*version*/) {
    params::read_notify(in, amplitude);
    params::read_stored(in, angle);
    in.read_base<DS_FX_Constructor>(*this);
}

void DS_DirectionBased::write(DS_IOF_Virtual& out) const {
    document::write_frame(out, u"DS_DirectionBased", current_version);
    params::write_value(out, amplitude);
    params::write_value(out, angle);
    DS_FX_Constructor::write(out);
}

void DS_DirectionBased::describe(params::FieldVisitor& fields) {
    DS_FX_Constructor::describe(fields);
    params::field(fields, "amplitude", amplitude);
    params::field(fields, "angle", angle);
}
