/*
 * Prepares the uniforms for a water surface made of two moving bump layers. The flow direction is
 * cached and tied to the angle parameter, the bump texture is fetched when device resources load,
 * and the turning matrix is rebuilt on each advance. Drawing combines those cached values with
 * uniforms worked out on the spot, so loading and advancing should come before it.
 */
#include "brushes/ds_water_fx.h"

#include <cmath>
#include <numbers>

#include "media/effect.h"
#include "core/math.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "core/resource_ids.h"

DS_WaterFX::DS_WaterFX()
    : DS_FX_Constructor(50, 0.02f, core::resource_ids::water_effect),
      bump_image(params::FileKey::authoring_resource(core::resource_ids::water_bump))
{
    // The size belongs to the base class, so it can't go in the initialiser list and is set here,
    // after the base has been built.
    size.set_value(30);
    binder_.bind(angle, &DS_WaterFX::compute_direction);
    // Called directly so that the direction is filled in before the angle has ever been changed.
    compute_direction();
}

// The binder is left out of the list on purpose: its default initialiser ties it to this object,
// not to the one copied. The direction is left out too and recomputed below. A parameter added to
// the class must also be added here, or copies would silently get its default. The bump texture is
// shared, not duplicated.
DS_WaterFX::DS_WaterFX(const DS_WaterFX& other)
    : DS_FX_Constructor(other),
      refraction(other.refraction),
      ripple_radius(other.ripple_radius),
      drift(other.drift),
      drift_divisor(other.drift_divisor),
      angle(other.angle),
      shadows(other.shadows),
      light_height(other.light_height),
      colour(other.colour),
      bump_image(other.bump_image),
      bump_transform(other.bump_transform),
      bump_texture_(other.bump_texture_)
{
    binder_.bind(angle, &DS_WaterFX::compute_direction);
    compute_direction();
}

void DS_WaterFX::compute_direction()
{
    // Degrees to radians: the default 40 becomes 0.698, and turning (1, 0) by it gives a direction
    // of about (0.766, 0.643).
    const float a = static_cast<float>(angle.value()) * std::numbers::pi_v<float> / 180.0f;
    const core::Vector4 d = core::vec4_transform({1, 0, 0, 0}, core::matrix_rotation_z(a));
    direction = {d.x, d.y, d.z, d.w};
}

void DS_WaterFX::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_WaterFX::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_WaterFX", current_version, *this); }

void DS_WaterFX::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_WaterFX::fields(params::FieldList& f)
{
    f.param("refraction", refraction, params::Apply::notify);
    f.param("ripple_radius", ripple_radius, params::Apply::notify);
    f.param("drift", drift, params::Apply::notify);
    f.param("drift_divisor", drift_divisor, params::Apply::notify);
    f.param("angle", angle, params::Apply::stored);
    f.param("shadows", shadows, params::Apply::notify);
    f.param("light_height", light_height, params::Apply::notify);
    f.colour("colour", colour, params::Apply::stored);
    f.link("bump_image", bump_image, params::KeyKind::Picture);
    f.base<DS_FX_Constructor>(*this);
}

void DS_WaterFX::load_device_resources(std::shared_ptr<gfx::Texture> mask)
{
    // With no current resource manager the texture held so far stays as it is, and the base step
    // still runs.
    if (DS_DocResManager* resources = resources::current_resource_manager()) {
        bump_texture_ = DS_DocResManager::first_texture(resources->textures(bump_image.key())).texture;
    }
    DS_FX_Constructor::load_device_resources(std::move(mask));
}

void DS_WaterFX::advance(float time)
{
    DS_FX_Constructor::advance(time);
    // The phase grows by 4.5 radians per unit of brush time, so a full turn takes about 1.4 units.
    const float phase = brush_time() * 0.5f * 9.0f;
    const float r = ripple_radius.output();
    // A rotation scaled by the radius: with the default r = 0.02 and phase 0 it is 0.02 on the
    // diagonal and zero elsewhere.
    bump_transform = {r * std::cos(phase), -r * std::sin(phase), r * std::sin(phase), r * std::cos(phase)};
}

void DS_WaterFX::draw(DS_ABRender& layer)
{
    media::Effect& fx = effect();
    const float a = refraction.output();
    // The default refraction 0.002 gives k = 999 and q = (31.6 + 999) / 998, about 1.033.
    const float k = 2.0f / a - 1.0f;
    // q tends to 1 as the refraction goes to 0; refractions of 1 and above have no real q.
    float q = (std::sqrt(k) + k) / (k - 1.0f);
    // A refraction of 0 makes k infinite and q a NaN, and a refraction of exactly 1 makes k - 1
    // zero; both end up as 1 here.
    if (!std::isfinite(q)) q = 1.0f;
    // The parameter's 0.001 offset keeps this divisor above zero even for a stored 0; the default
    // 0.011 gives h of about 45.5.
    const float h = 0.5f / drift_divisor.output();
    const float g = 0.5f * drift.output();
    const float dx = direction[0], dy = direction[1];
    // The fixed x and y keep the vector from having zero length; light height 0 gives about
    // (0.447, 0.894, 0).
    const core::Vector3 half = core::vec3_normalize({1.0f, 2.0f, light_height.output()});
    const float p1[3] = {a - 1.0f, -1.0f, a - 1.0f};
    const float p2[3] = {1.0f, q, 1.0f};
    const float direction1[2] = {-dx * h, -dy * h};
    const float direction2[2] = {-dx * g, -dy * g};
    const float vhalf[3] = {half.x, half.y, half.z};
    const float tint[3] = {static_cast<float>(colour.red()) / 255.0f, static_cast<float>(colour.green()) / 255.0f,
                           static_cast<float>(colour.blue()) / 255.0f};
    fx.set_texture("BumpMap", bump_texture_);
    fx.set_float_array("BampTrans", bump_transform.data(), 4);
    fx.set_float_array("P1", p1, 3);
    fx.set_float_array("P2", p2, 3);
    fx.set_float("Time", 2.0f * brush_time());
    fx.set_float_array("Direction1", direction1, 2);
    fx.set_float_array("Direction2", direction2, 2);
    fx.set_float("Shadows", shadows.output());
    fx.set_float_array("Vhalf", vhalf, 3);
    fx.set_float_array("Color", tint, 3);
    feed_and_draw(layer);
}
