// shell/status_box.h: the motion of the box that shows a start-up error.
//
// Full screen and test: a 300 x 150 box starts centred and bounces off the edges of its bounds
// at (bounds width / 10, bounds height / 20) pixels per second. Preview: the box fills the
// bounds and stays. Pure; painting is platform/status_painter's.
#pragma once

#include "platform/window.h"
#include "shell/saver_monitor.h"

namespace shell {

// Moves `box` by `seconds` inside `bounds`; true when the window must be repainted.
bool step_status_box(StatusBox& box, const platform::WindowRect& bounds, float seconds, bool preview);

}  // namespace shell
