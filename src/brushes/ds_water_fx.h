// brushes/ds_water_fx.h: DS_WaterFX, a shimmering, bump-mapped water surface.
//
// The effect moves two layers of a tiling bump map: one drifts along the flow direction (the
// angle, in degrees), the other turns slowly around it; the normals they give refract the
// picture ("MainFX") or shimmer over it ("Main"), with highlights towards "Vhalf", optional
// shadows and a tint. Effect resource_ids::water_effect with bump map picture water_bump; brush time runs at
// 1 per second, and the size (0.6) sets how large the bumps are.
// Depends on brushes/ds_fx_constructor.h, params. Threading: the render thread only.
#pragma once

#include <array>

#include "brushes/ds_fx_constructor.h"
#include "params/field_list.h"
#include "params/media_color.h"
#include "params/param_binder.h"

class DS_WaterFX final : public DS_FX_Constructor {
public:
    static constexpr std::int32_t current_version = 1;

    DS_WaterFX();
    // Copies every value and binds the copy's own controller, then recomputes the direction.
    DS_WaterFX(const DS_WaterFX& other);

    // Record (any version): refraction, ripple radius, drift, drift divisor (uint32,
    // notifying), angle (uint32, stored directly), shadows, light height (notifying), colour
    // (int32), bump image, the brush base part.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override { return std::make_unique<DS_WaterFX>(*this); }

    void load_device_resources(std::shared_ptr<gfx::Texture> mask) override;
    void advance(float time) override;
    void draw(DS_ABRender& layer) override;

    UINTSclaleTo<float> refraction{20, 0.0001f, 0.0f};       // A: how far the picture bends
    UINTSclaleTo<float> ripple_radius{20, 0.001f, 0.0f};     // radius of the turning bump layer
    UINTSclaleTo<float> drift{20, 0.00025f, 0.0f};           // speed of the turning layer's drift
    UINTSclaleTo<float> drift_divisor{20, 0.0005f, 0.001f};  // divides the drifting layer's speed
    MediaParamT<std::uint32_t> angle{40};                    // flow direction, degrees
    UINTSclaleTo<float> shadows{0, 0.01f, 0.0f};
    UINTSclaleTo<float> light_height{0, 0.1f, 0.0f};  // z of the highlight direction
    MediaColor colour{0xFFFFFF};                      // tint, 0x00BBGGRR
    DS_ImageFileLink bump_image;                      // resource_ids::water_bump
    std::array<float, 4> bump_transform{};            // turning 2x2, per advance
    std::array<float, 4> direction{};                 // (cos a, sin a, 0, 0)

private:
    void compute_direction();

    std::shared_ptr<gfx::Texture> bump_texture_;
    ParamBinder<DS_WaterFX> binder_{*this};
};
