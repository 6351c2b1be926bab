// shell/mouse_moves.h: counts distinct mouse positions; the saver ends on the sixth.
//
// A move to the position seen last does not count (windows get repeated moves when nothing
// moved). The count is cleared when the devices are set up, so moves during start-up do not
// end the saver; the last position is kept for the life of the process.
#pragma once

#include <cstdint>

namespace shell {

class MouseMoves {
public:
    static constexpr std::uint32_t limit = 5;  // the saver ends when the count exceeds this

    // Records a move; true when the count now exceeds the limit.
    bool moved_to(int x, int y)
    {
        if (x == last_x_ && y == last_y_) return false;
        last_x_ = x;
        last_y_ = y;
        return ++count_ > limit;
    }
    void clear_count() { count_ = 0; }
    [[nodiscard]] std::uint32_t count() const { return count_; }

private:
    int last_x_ = -1;
    int last_y_ = -1;
    std::uint32_t count_ = 0;
};

}  // namespace shell
