/*
 * Adds up fade-in, display and fade-out times to place each slide on the show's clock.
 */
#include "slide_times.h"

#include "scene/ds_slide_container.h"
#include "scene/ds_slide_show_light.h"

namespace vlx {

std::vector<SlideTimes> slide_times(const DS_SlideShow_Light& show)
{
    std::vector<SlideTimes> times;
    double start = 0;
    for (const auto& slide : show.slides()) {
        const double in = slide->fade_in.value(), shown = slide->display_time.value(), out = slide->fade_out.value();
        // With fade-in 2, display 10 and fade-out 3, the first slide starts at -2, shows from 0 to
        // 10, and the next starts at 13.
        if (times.empty()) start = -in;
        SlideTimes t;
        t.name = document::to_utf8(slide->name.value());
        t.start = start;
        t.shown = start + in;
        t.hidden = start + in + shown;
        times.push_back(t);
        start += in + shown + out;
    }
    return times;
}

}  // namespace vlx
