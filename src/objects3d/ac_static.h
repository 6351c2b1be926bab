// objects3d/ac_static.h: AC_Static, the animation of a clock's body: it holds the clock at its
// anchor at its size.
//
// world = S(size) x local x T(anchor x, anchor y, 0). A size change moves the clock's placement
// box to the anchor +- size / 2 and rescales; a placement change (the authoring tool moving the
// anchor) re-derives the box and moves the clock.
// Depends on stage/ds_frame.h, params. Threading: the render thread only. apply allocates
// nothing.
#pragma once

#include <cstdint>

#include "core/math.h"
#include "params/param_binder.h"
#include "stage/ds_frame.h"

class DS_ClockConstructor;

class AC_Static final : public DS_AnimationBase {
public:
    explicit AC_Static(DS_ClockConstructor& description);

    void apply(DS_Frame& frame) override;

private:
    void on_size(std::uint32_t size);
    void on_placement();

    DS_ClockConstructor* description_;
    core::Matrix scaling_ = core::Matrix::identity();
    core::Matrix translation_ = core::Matrix::identity();
    ParamBinder<AC_Static> binder_{*this};
};
