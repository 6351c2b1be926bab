// scene/dsm_camera.h: DSM_Camera, the slow random pan and zoom of a layer.
//
// While its slide is active (mode 1) and the camera is enabled, it glides between random pan
// positions in -1..1 along cosine-eased segments of its own clock (the speed parameter's
// clock: absolute time steps clamped to 0.2 s, times speed x 0.02), resting half a second of
// that clock between moves on an even draw of the random generator; a move lasts 5 to 7
// seconds of camera clock. Its matrix scales the picture about its centre by the zoom and
// shifts it so that pan -1 shows the left (top) part, +1 the right (bottom) part.
// A disabled or inactive camera gives the identity.
// Depends on params (parameters, speed clock), document (record), core/math.h,
// core/crt_random.h. Threading: the render thread only.
#pragma once

#include <cstdint>

#include "document/ds_iof_item.h"
#include "document/record_reader.h"
#include "core/math.h"
#include "params/field_list.h"
#include "params/field_visitor.h"
#include "params/media_param_t.h"
#include "params/media_speed_param.h"
#include "params/scaled_param.h"

class DSM_Camera final : public DS_IOF_Item {
public:
    static constexpr std::int32_t current_version = 1;

    DSM_Camera() = default;
    DSM_Camera(const DSM_Camera&) = default;

    // Record: enabled (int32, stored), zoom and speed (uint32, set with notification).
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields);
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    // Takes everything from `other`: values (notifying), scales and offsets, the speed clock,
    // the mode and the pan state.
    void copy_from(const DSM_Camera& other);

    // Sets mode 1 and clears the pan; answers whether the mode was already 1.
    bool reset_activation();

    // Advances the camera to absolute time `time` (seconds) and returns its matrix for a
    // picture of `picture_width` x `picture_height` pixels. Allocates nothing.
    core::Matrix update(float time, float picture_width, float picture_height);

    [[nodiscard]] bool active() const { return mode.value() == 1; }

    MediaParamT<std::int32_t> enabled{0};        // non-zero: the camera moves
    UINTSclaleTo<float> zoom{120, 0.01f, 0.0f};  // output 1.2 = 20 % magnification
    MediaSpeedParam speed{50, 0.02f, 0.0f};      // output 1.0 = real time
    MediaParamTB<std::int32_t> mode{0};          // 1 while the slide is active
    float pan_start_x = 0, pan_end_x = 0;        // -1 .. 1
    float pan_start_y = 0, pan_end_y = 0;        // -1 .. 1
    float segment_start = 0, segment_end = 0;    // camera-clock seconds

private:
    void start_segment(float at);
};
