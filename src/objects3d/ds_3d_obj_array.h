// objects3d/ds_3d_obj_array.h: DS_3DObjArray, the render object of butterflies and clocks.
//
// Owns the private copy of a DS_3D_Obj_Ctrl, the kind's mesh parts and one frame tree per
// instance. Every frame it advances the description's clock and updates every instance tree,
// which runs the part animations; drawing hands each part to the layer, which draws it once per
// frame of the instances that show it. A controller on the description's count adds instances
// at the end or removes the oldest ones, then lets the kind rearrange the parts' frame lists.
// Meshes and textures live in the managed pool, so a device reset leaves them as they are.
// What it does not do: decide how instances look or move (the kinds and their animations do).
// Depends on objects3d/ds_3d_obj_ctrl.h, stage (render interface, mesh parts), params.
// Threading: the render thread only. advance and draw allocate nothing.
#pragma once

#include <memory>

#include "objects3d/ds_3d_obj_ctrl.h"
#include "params/param_binder.h"
#include "stage/ds_abobj.h"

class DS_3DObjArray final : public DS_ABObj {
public:
    explicit DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> description);
    ~DS_3DObjArray() override;

    void draw(DS_ABRender& layer) override;
    void draw_frame(DS_ABRender& layer, bool selected) override;
    void advance(float time) override;
    void scene_size_changed() override {}
    [[nodiscard]] bool hit_test(document::Point point) const override;

    // For tests and tools: the instance roots in creation order, and the parts.
    [[nodiscard]] const InstanceList& instances() const { return instances_; }
    [[nodiscard]] const MeshPartList& parts() const { return parts_; }
    [[nodiscard]] DS_3D_Obj_Ctrl& model() const { return *model_; }

private:
    void on_count(std::uint32_t count);

    // Destroyed in reverse: the count controller, then the instances (whose animations let go
    // of the description's parameters), then the parts that pointed at their frames; the
    // description itself goes last, with the base.
    DS_3D_Obj_Ctrl* model_;  // the owned copy, typed
    MeshPartList parts_;
    InstanceList instances_;
    ParamBinder<DS_3DObjArray> binder_{*this};
};
