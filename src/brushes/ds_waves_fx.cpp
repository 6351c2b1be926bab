/*
 * Drives a directional wave distortion from an angle, a reverse flag and two scaled settings. The
 * two direction vectors are derived state, tied to the angle and the flag and recomputed from
 * them, so they are neither stored nor copied. Drawing only reads them, adding the frequency,
 * amplitude and phase before the base class draws.
 */
#include "brushes/ds_waves_fx.h"

#include <numbers>

#include "media/effect.h"
#include "core/math.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "core/resource_ids.h"

DS_WavesFX::DS_WavesFX() : DS_FX_Constructor(25, 1.0f, core::resource_ids::waves_effect)
{
    binder_.bind(angle, &DS_WavesFX::compute_vectors);
    binder_.bind(reverse, &DS_WavesFX::compute_vectors);
    compute_vectors();
}

// The binder and both vectors are missing from the list on purpose: the binder must refer to this
// object, and the vectors are recomputed in the body.
DS_WavesFX::DS_WavesFX(const DS_WavesFX& other)
    : DS_FX_Constructor(other), amplitude(other.amplitude), wavelength(other.wavelength), angle(other.angle), reverse(other.reverse)
{
    binder_.bind(angle, &DS_WavesFX::compute_vectors);
    binder_.bind(reverse, &DS_WavesFX::compute_vectors);
    compute_vectors();
}

void DS_WavesFX::compute_vectors()
{
    // Subtracting in double lets the unsigned angle exceed 360 without wrapping: 400 gives -40
    // degrees.
    const float turn = static_cast<float>(360.0 - static_cast<double>(angle.value())) * std::numbers::pi_v<float> / 180.0f;
    const core::Matrix rotation = core::matrix_rotation_z(turn);
    const core::Vector4 d = core::vec4_transform({1, 0, 0, 0}, rotation);
    // At angle 90 the direction is (0, -1); the normal is (1, 0) without the flag and (0, 1) with
    // it, which is the direction negated.
    const core::Vector4 n = core::vec4_transform(reverse.value() == 0 ? core::Vector4{0, 1, 0, 0} : core::Vector4{-1, 0, 0, 0}, rotation);
    direction = {d.x, d.y, d.z, d.w};
    direction_n = {n.x, n.y, n.z, n.w};
}

void DS_WavesFX::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_WavesFX::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_WavesFX", current_version, *this); }

void DS_WavesFX::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_WavesFX::fields(params::FieldList& f)
{
    f.param("amplitude", amplitude, params::Apply::notify);
    f.param("wavelength", wavelength, params::Apply::notify);
    f.param("angle", angle, params::Apply::stored);
    f.param("reverse", reverse, params::Apply::stored);
    f.base<DS_FX_Constructor>(*this);
}

void DS_WavesFX::draw(DS_ABRender& layer)
{
    media::Effect& fx = effect();
    // Negated to match the reversed case, where direction_n is also the opposite of direction.
    const float along[2] = {-direction[0], -direction[1]};
    const float across[2] = {direction_n[0], direction_n[1]};
    fx.set_float_array("direction", along, 2);
    fx.set_float_array("direction_n", across, 2);
    // The parameter's 0.001 offset keeps the wavelength above zero; the default 0.026 gives a
    // frequency of about 38.5.
    fx.set_float("frequency", 1.0f / wavelength.output());
    fx.set_float("amplitude", amplitude.output());
    fx.set_float("time", 0.08f * brush_time());
    feed_and_draw(layer);
}
