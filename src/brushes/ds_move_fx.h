// brushes/ds_move_fx.h: DS_MoveFX, the masked part of the scene shaken or drifting.
//
// Inside its mask the scene is shown displaced along the brush's direction by
// k x amplitude (in picture widths and heights), with k a sine of the brush time (mode 0: a
// swing to and fro) or smooth noise of it (mode 1: an irregular drift). At speed 0 the brush
// time stands still and so does the picture. Effect resource_ids::move_effect ("Direction"); it
// needs the scene, so technique "Main" moves nothing.
// Depends on brushes/ds_direction_based.h. Threading: the render thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "brushes/ds_direction_based.h"
#include "params/field_list.h"

class DS_MoveFX final : public DS_DirectionBased {
public:
    static constexpr std::int32_t current_version = 1;

    DS_MoveFX();
    DS_MoveFX(const DS_MoveFX&) = default;

    // Record (any version): mode (int32), then a complete "DS_DirectionBased" record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override { return std::make_unique<DS_MoveFX>(*this); }

    // The base advance, then the shift of this moment.
    void advance(float time) override;
    void draw(DS_ABRender& layer) override;

    MediaParamT<std::int32_t> mode{0};  // 1 noise drift, else sine swing
    std::array<float, 2> shift{};       // "Direction", recomputed every advance
};
