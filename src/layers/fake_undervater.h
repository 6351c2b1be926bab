// layers/fake_undervater.h: FakeUndervater, the whole slide seen under water.
//
// What it does: asks for the scene as input, so the picture and every object of the slide
// are drawn into the layer's render-target pair; at the end of the frame its own
// DS_UnderwaterFX brush draws that scene onto the screen, wobbling, through the layer's
// full-screen quad (picture position and camera applied), and the fit-mode bars follow.
// The brush is a description used directly: no render object, no mask.
// What it does not do: anything to the picture before the objects draw.
// Per frame: the camera, the brush's clock and one effect draw; no allocation.
// Depends on scene/ds_2d_light.h, brushes/ds_underwater_fx.h. Threading: the render thread.
#pragma once

#include <cstdint>
#include <memory>

#include "brushes/ds_underwater_fx.h"
#include "params/field_list.h"
#include "scene/ds_2d_light.h"

class FakeUndervater final : public DS_2D_Light {
public:
    static constexpr std::int32_t current_version = 2;

    FakeUndervater();
    ~FakeUndervater() override;

    // Record: version 2 holds a whole DS_UnderwaterFX record, version 1 only its speed value
    // (halved on reading, as the brush's clock has run twice as fast since); then the
    // DS_2D_Light record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    void prepare_after_loading() override;
    void release_shown_objects() override;
    void finish() override;
    void update(float time) override;
    [[nodiscard]] bool needs_scene_input() const override { return true; }

    [[nodiscard]] DS_UnderwaterFX& brush() { return *brush_; }
    [[nodiscard]] const DS_UnderwaterFX& brush() const { return *brush_; }

private:
    std::unique_ptr<DS_UnderwaterFX> brush_;
};
