// objects/ds_view_obj_ctrl.h: DS_ViewObjCtrl, a scene object with a rectangle and a clock.
//
// The rectangle is kept in two forms: normalised (0..1 across the scene) and in scene pixels
// (the background picture's pixels). Pixels follow from the normalised form and the scene
// size W x H whenever the description is made, copied or told that the size changed; setting
// a pixel value (with notification) updates the normalised one through a controller. The
// clock runs at speed x 0.02 times real time, in steps of at most 0.2 s.
// What it does not do: draw (render objects do, through their families).
// Depends on stage/ds_abobj.h, stage/scene_reference.h, params. Threading: the render
// thread only.
#pragma once

#include <array>
#include <cstdint>

#include "params/field_list.h"
#include "params/media_param_t.h"
#include "params/media_rectangle.h"
#include "params/param_binder.h"
#include "stage/ds_abobj.h"
#include "stage/screen_quad.h"

class DS_ViewObjCtrl : public DS_ABObj_Constructor {
public:
    static constexpr std::int32_t current_version = 2;

    ~DS_ViewObjCtrl() override = default;

    // Record: pixel rectangle, normalised rectangle, author flag, speed (version 2), then the
    // DS_ABObj_Constructor record. Values are stored without notification.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    // Advances the clock to absolute time `time` (seconds).
    void advance_clock(float time);
    // Re-derives the pixel rectangle from the normalised one with the current scene size.
    void update_pixel_rectangle();
    // The rectangle's corners in pixels as a strip: (l, b), (l, t), (r, b), (r, t).
    [[nodiscard]] virtual std::array<stage::PictureVertex, 4> screen_quad() const;
    [[nodiscard]] virtual bool hit_test(float /*x*/, float /*y*/) const { return false; }

    // A position in pixels truncated toward zero, as the records store them; a value no int32
    // holds (from a hostile document) gives 0.
    [[nodiscard]] static std::int32_t to_pixels(float value);

    MediaRectangle rectangle;                        // pixels: left, right, top, bottom
    MediaParamT<std::uint32_t> speed{50};            // clock rate, 50 = real time
    bool author_flag = false;                        // stored and written, never consulted
    float left = 0, right = 1, top = 0, bottom = 1;  // normalised rectangle
    float frame_step = 0;                            // scaled seconds of the last advance
    float local_time = 0;                            // scaled seconds since the start
    float last_time = 0;                             // absolute time of the last advance

protected:
    DS_ViewObjCtrl();
    // Copies every member, restarts the clock and binds the copy's own controllers.
    DS_ViewObjCtrl(const DS_ViewObjCtrl& other);

private:
    void bind_rectangle();
    void on_left(std::int32_t pixels);
    void on_right(std::int32_t pixels);
    void on_top(std::int32_t pixels);
    void on_bottom(std::int32_t pixels);

    ParamBinder<DS_ViewObjCtrl> binder_{*this};
};
