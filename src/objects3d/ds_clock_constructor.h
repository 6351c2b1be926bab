// objects3d/ds_clock_constructor.h: DS_ClockConstructor, a 3D clock that shows the computer's
// local time.
//
// Each instance is a face frame (the clock mesh with the face image) held at the placement's
// anchor and scaled by the size (AC_Static), with an hour and a minute hand as children: the
// same clock mesh squeezed into a bar, with the hands image, turned by the wall clock
// (AC_ClockArrow). Both parts are drawn two-sided. The placement box follows the anchor and the
// size. Changing the face image reloads the face.
// Depends on objects3d/ds_3d_obj_ctrl.h, objects3d/ac_clock_arrow.h, params. Threading: the
// render thread only.
#pragma once

#include <cstdint>
#include <ctime>

#include "objects3d/ac_clock_arrow.h"
#include "objects3d/ds_3d_obj_ctrl.h"
#include "params/field_list.h"
#include "params/media_rectangle.h"
#include "params/param_binder.h"

class DS_ClockConstructor final : public DS_3D_Obj_Ctrl {
public:
    static constexpr std::int32_t current_version = 1;

    DS_ClockConstructor();
    // Copies every setting; the copy binds its own face controller and knows no parts yet.
    DS_ClockConstructor(const DS_ClockConstructor& other);

    // Record: placement (six int32), hands image key, then the DS_3D_Obj_Ctrl record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    [[nodiscard]] std::array<stage::PictureVertex, 4> screen_quad() const override;
    [[nodiscard]] bool hit_test(float x, float y) const override { return placement.contains(x, y); }
    [[nodiscard]] std::int32_t outline_flag() const override { return 1; }

    // Mesh part 0 the faces (face image, clock mesh), mesh part 1 the hands (hands image, clock mesh),
    // both two-sided; remembers the list so that a new face image can reload the faces.
    void load_parts(MeshPartList& parts) override;
    // Mesh part 0 shows every face, mesh part 1 every hand.
    void arrange_instances(const InstanceList& instances, MeshPartList& parts) override;
    [[nodiscard]] std::unique_ptr<DS_Frame> make_instance() override;

    // Left, right, top and bottom to the anchor +- size / 2 (halved as an unsigned number),
    // each set with notification.
    void place_box();

    MediaRectangle placement;      // anchor: centre of the clock; box: anchor +- size / 2; pixels
    DS_ImageFileLink hands_image;  // default: resource_ids::clock_hands
    // Where the hands read the time (seconds since the epoch); tests set a fixed one. Not
    // part of the record.
    AC_ClockArrow::WallClock wall_clock = &system_time;

private:
    static std::time_t system_time() { return std::time(nullptr); }
    void reload_face();

    MeshPartList* parts_ = nullptr;  // the render object's parts, once loaded
    ParamBinder<DS_ClockConstructor> binder_{*this};
};
