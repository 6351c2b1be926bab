/*
 * Keeps the clock body's world matrix as two cached factors, scaling and translation, that the
 * parameter callbacks rebuild; apply only multiplies them around the frame's local matrix.
 */
#include "objects3d/ac_static.h"

#include "objects3d/ds_clock_constructor.h"

AC_Static::AC_Static(DS_ClockConstructor& description) : description_(&description)
{
    on_placement();
    binder_.bind(description.size, &AC_Static::on_size);
    binder_.bind(description.placement, &AC_Static::on_placement);
}

// The translation comes last, so the size does not scale the anchor's pixels.
void AC_Static::apply(DS_Frame& frame) { frame.world = core::matrix_multiply(core::matrix_multiply(scaling_, frame.local), translation_); }

void AC_Static::on_size(std::uint32_t size)
{
    description_->place_box();
    const auto n = static_cast<float>(size);
    scaling_ = core::matrix_scaling(n, n, n);
}

void AC_Static::on_placement()
{
    description_->place_box();
    MediaRectangle& p = description_->placement;
    translation_ = core::matrix_translation(static_cast<float>(p.anchor_x.value()), static_cast<float>(p.anchor_y.value()), 0);
}
