// vlx/slide_times.h: when each slide of a document shows, as the saver plays it from time 0.
//
// The first slide starts already faded in at time 0 (its fade-in lies before it); each
// later slide starts when the one before has faded out. Times are in seconds of the
// document's clock, within the frame step of what the saver shows.
// Depends on scene (the slide show). Single-threaded.
#pragma once

#include <string>
#include <vector>

class DS_SlideShow_Light;

namespace vlx {

struct SlideTimes {
    std::string name;   // the slide's name, UTF-8
    double start = 0;   // its fade-in begins
    double shown = 0;   // fully shown from here...
    double hidden = 0;  // ...to here, where its fade-out begins
    [[nodiscard]] double middle() const { return (shown + hidden) / 2; }
};

// One entry a slide, in the order they first play.
[[nodiscard]] std::vector<SlideTimes> slide_times(const DS_SlideShow_Light& show);

}  // namespace vlx
