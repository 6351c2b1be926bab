/*
 * Places the box on its first step and moves it on later ones, with a width of 0 marking a box not
 * yet placed. All state lives in the caller's box, so the same one must be passed each time.
 */
#include "shell/status_box.h"

namespace shell {

bool step_status_box(StatusBox& box, const platform::WindowRect& bounds, float seconds, bool preview)
{
    const float left = static_cast<float>(bounds.x);
    const float top = static_cast<float>(bounds.y);
    const float right = static_cast<float>(bounds.x + bounds.width);
    const float bottom = static_cast<float>(bounds.y + bounds.height);

    if (box.width == 0.0f) {
        if (preview) {
            box = {left, top, right - left, bottom - top, 0.0f, 0.0f};
        } else {
            box.width = 300.0f;
            box.height = 150.0f;
            // Integer arithmetic gives a whole pixel: bounds at 0 with width 1920 put x at 810.
            box.x = static_cast<float>((bounds.x + bounds.x + bounds.width - 300) / 2);
            box.y = static_cast<float>((bounds.y + bounds.y + bounds.height - 150) / 2);
            box.vx = (right - left) / 10.0f;
            box.vy = (bottom - top) / 20.0f;
        }
        return true;
    }
    if (preview) return false;

    // Tests the position this step would reach, and turns only a box heading for that edge, so one
    // already outside is not flipped back again. With right 1920, x 1610, vx 192 and 0.1 s, the
    // far side would reach 1929.2, so vx becomes -192 and x 1590.8.
    if ((box.x + box.width + box.vx * seconds > right && box.vx > 0.0f) || (box.x + box.vx * seconds < left && box.vx < 0.0f)) {
        box.vx = -box.vx;
    }
    if ((box.y + box.height + box.vy * seconds > bottom && box.vy > 0.0f) || (box.y + box.vy * seconds < top && box.vy < 0.0f)) {
        box.vy = -box.vy;
    }
    // Only whole-pixel changes ask for a repaint; the fractions still add up in the box.
    const int old_x = static_cast<int>(box.x);
    const int old_y = static_cast<int>(box.y);
    box.x += box.vx * seconds;
    box.y += box.vy * seconds;
    return static_cast<int>(box.x) != old_x || static_cast<int>(box.y) != old_y;
}

}  // namespace shell
