// brushes/ds_brush_obj.h: DS_BrushObj, the render object of every brush kind.
//
// Owns a private copy of the brush's description and forwards to it: advance moves the brush
// time, draw feeds the effect and draws, reads_scene answers the technique flag. At
// construction it looks up the mask under the copy's mask key in the current resource manager
// and lets the copy load its effect and textures. A brush that cannot draw (no effect, no
// mask) says so once under VISTALOOM_VERBOSE and then neither draws nor reads the scene.
// Depends on brushes/ds_fx_constructor.h, stage. Threading: the render thread only.
#pragma once

#include <memory>

#include "brushes/ds_fx_constructor.h"

class DS_BrushObj final : public DS_ABObj {
public:
    explicit DS_BrushObj(std::unique_ptr<DS_FX_Constructor> brush);

    void draw(DS_ABRender& layer) override;
    void advance(float time) override { brush_->advance(time); }
    void scene_size_changed() override {}
    void release_device_objects() override { brush_->release_device_objects(); }
    [[nodiscard]] bool reads_scene() const override { return brush_->uses_scene() && brush_->can_draw(); }

    [[nodiscard]] const DS_FX_Constructor& brush() const { return *brush_; }

private:
    DS_FX_Constructor* brush_;  // the owned description, as a brush
};
