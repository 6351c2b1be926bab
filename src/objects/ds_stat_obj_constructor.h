// objects/ds_stat_obj_constructor.h: DS_StatObjConstructor, a still image on the layer.
//
// The common way to put a picture (a moon, a logo, a plant) on a layer: every sprite of the
// set sits at the placement's anchor (the image's centre), turned counter-clockwise on screen
// by the angle, its longer side size x size factor. Placing a sprite writes the image's
// bounding box back into the placement's left, right, top and bottom, which the outline and
// the hit test use; its render object shows the outline as the tool's selected kind.
// What it does not do: move (a still image's advance does nothing).
// Depends on objects/ds_particle_system_ctrl.h, params (rectangle, parameters).
// Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "core/math.h"
#include "objects/ds_particle_system_ctrl.h"
#include "params/field_list.h"
#include "params/media_param_t.h"
#include "params/media_rectangle.h"

class DS_StatObjConstructor : public DS_ParticleSystemCtrl {
public:
    static constexpr std::int32_t current_version = 2;

    // Anchor at the middle of the current scene (integer halves).
    DS_StatObjConstructor();
    DS_StatObjConstructor(const DS_StatObjConstructor&) = default;
    ~DS_StatObjConstructor() override = default;

    // Record: placement, angle, (version 1: the flips), then the DS_BaseSpriteProp record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    [[nodiscard]] std::unique_ptr<DS_ABObj> create_render_object() const override;
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;
    // The placement's box as a strip: (left, bottom), (left, top), (right, bottom), (right, top).
    [[nodiscard]] std::array<stage::PictureVertex, 4> screen_quad() const override;
    [[nodiscard]] bool hit_test(float x, float y) const override;
    // At the anchor, turned by the angle; writes the bounding box back.
    void initialise_sprite(SpriteRecord& sprite) override;

    MediaRectangle placement;                      // pixels; the anchor is the image's centre
    MediaParamT<std::uint32_t> angle{0};           // degrees, counter-clockwise on screen
    core::Matrix turn = core::Matrix::identity();  // rotation about z by -angle, set at placing
};
