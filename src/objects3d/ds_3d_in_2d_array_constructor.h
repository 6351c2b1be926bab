// objects3d/ds_3d_in_2d_array_constructor.h: DS_3D_in_2D_array_Constructor, copies of one small
// 3D model strewn over the whole scene, drifting one way with a sideways wobble and tumbling
// (leaves, petals).
//
// The record carries the model's mesh and picture as files of its own. Each copy is scaled so
// that its mesh's bounding radius becomes size / 2 pixels. The drift runs on the show's
// absolute time (there is no rectangle or clock of its own): direction 0 drifts right, 90 up,
// 270 down; speed, wobble and tumble scale how fast. Copies that leave the scene come back on
// the opposite edge at a random place.
// Depends on stage/ds_abobj.h, params, document (file records). Threading: the render thread
// only.
#pragma once

#include <cstdint>
#include <memory>

#include "document/stream_values.h"
#include "core/math.h"
#include "params/field_list.h"
#include "params/media_param_t.h"
#include "stage/ds_abobj.h"

class DS_3D_in_2D_array_Constructor final : public DS_ABObj_Constructor {
public:
    static constexpr std::int32_t current_version = 1;
    // More copies than this are not made, whatever a document asks: each is a frame and two
    // draw calls every frame.
    static constexpr std::uint32_t max_copies = 5000;

    DS_3D_in_2D_array_Constructor() = default;
    DS_3D_in_2D_array_Constructor(const DS_3D_in_2D_array_Constructor&) = default;

    // Record: name, count, mesh file, image file, size, speed, wobble, wobble rate, tumble,
    // direction, then the DS_ABObj_Constructor record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj> create_render_object() const override;
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    // Direction in degrees: the drift D = (cos a, -sin a) and the sideways P = (-sin a, -cos a),
    // on the screen (y down).
    void set_direction(std::int32_t degrees);
    [[nodiscard]] std::int32_t direction() const { return direction_; }
    [[nodiscard]] const core::Vector2& drift() const { return drift_; }
    [[nodiscard]] const core::Vector2& sideways() const { return sideways_; }

    document::FileRecord mesh;                  // a .x file
    document::FileRecord image;                 // the model's texture
    MediaParamT<std::uint32_t> count{0};        // copies
    MediaParamT<std::uint32_t> size{0};         // pixels across a copy's bounding sphere
    MediaParamT<std::uint32_t> speed{50};       // drift speed
    MediaParamT<std::uint32_t> wobble{0};       // sideways wobble, also the swing rotations' speed
    MediaParamT<std::uint32_t> wobble_rate{0};  // how often a copy may change its wobble; 0: never
    MediaParamT<std::uint32_t> tumble{100};     // speed of the three tumble rotations
    float drift_time = 0;                       // the show time of the last advance, shared by every copy's animation

private:
    std::int32_t direction_ = 0;
    core::Vector2 drift_{1, 0};
    core::Vector2 sideways_{0, -1};
};
