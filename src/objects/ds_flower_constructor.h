// objects/ds_flower_constructor.h: DS_FlowerConstructor, a still image that sways.
//
// A static image (objects/ds_stat_obj_constructor.h) that leans sideways about the middle of
// its bottom edge, up to `sway` degrees either way, one full cycle every 2 pi seconds of
// local time; all sprites of a flower sway together. The image is sheared, not turned.
// Depends on objects/ds_stat_obj_constructor.h. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "objects/ds_stat_obj_constructor.h"
#include "params/field_list.h"

class DS_FlowerConstructor : public DS_StatObjConstructor {
public:
    static constexpr std::int32_t current_version = 1;

    DS_FlowerConstructor() = default;
    DS_FlowerConstructor(const DS_FlowerConstructor&) = default;
    ~DS_FlowerConstructor() override = default;

    // Record: sway, then a complete DS_StatObjConstructor record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    // Sway: shear the image by the lean of this moment.
    void advance_sprite(SpriteRecord& sprite) override;

    float sway = 1.5f;  // largest lean, degrees
};
