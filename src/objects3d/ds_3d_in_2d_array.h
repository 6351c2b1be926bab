// objects3d/ds_3d_in_2d_array.h: DS_3D_in_2D_array, the render object of the tumbling arrays.
//
// Owns the private copy of a DS_3D_in_2D_array_Constructor and one mesh part made from the
// model's own files (the mesh converted to 32-byte vertices, the picture as its texture). Each
// copy is a child frame of the part's frame with a DS_LeafFallAnim; the part draws once per copy
// with both faces. A controller on the count adds copies or removes the oldest.
// A model that cannot be loaded draws nothing; the copies still move.
// Depends on objects3d (description, animations), stage (render interface, mesh part).
// Threading: the render thread only. advance and draw allocate nothing.
#pragma once

#include <memory>

#include "objects3d/ds_3d_in_2d_array_constructor.h"
#include "params/param_binder.h"
#include "stage/ds_abobj.h"
#include "stage/mesh_part.h"

class DS_3D_in_2D_array final : public DS_ABObj {
public:
    explicit DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> description);
    ~DS_3D_in_2D_array() override;

    void draw(DS_ABRender& layer) override;
    void advance(float time) override;
    void scene_size_changed() override {}

    // For tests and tools.
    [[nodiscard]] const stage::MeshPart& part() const { return part_; }
    [[nodiscard]] DS_3D_in_2D_array_Constructor& model() const { return *model_; }

private:
    void on_count(std::uint32_t count);

    DS_3D_in_2D_array_Constructor* model_;  // the owned copy, typed
    stage::MeshPart part_;                  // its frame's children are the copies
    ParamBinder<DS_3D_in_2D_array> binder_{*this};
};
