// layers/matrix_rain.h: the cellular simulation behind the falling-code layer.
//
// A grid of C x R glyph cells (row-major, 32 bits each: glyph in bits 0..7, 0 empty; a signed
// fade counter in bits 8..15; bit 16 "changed"; bit 17 "glowing") and per column a drop
// (remaining length, delay, position). Each drawn frame runs one step: the columns write their
// drops (erasers write empty cells), new drops spawn by the density's odds, random cells flare
// up when changes are on, and once in 500 steps the glowing cells move. sweep() then visits
// every non-empty cell in row order for the sprites and ages the changed cells.
// All randomness comes from the process-wide generator (core/crt_random.h), so a document
// plays the same way each run.
// What it does not do: draw, or know about pixels beyond the cell counts it is given.
// The grid is allocated when the rain is made; step() and sweep() allocate nothing.
// Depends on core/crt_random.h. Threading: the render thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/crt_random.h"

namespace layers {

struct MatrixRainSettings {
    std::uint32_t cell_size = 16;   // pixels, at least 1
    std::uint32_t density = 20;     // 1..100
    std::uint32_t glow_count = 10;  // one more than the glowing cells
    std::int32_t changes = 0;       // non-zero: random cells flare up
    std::int32_t drop_mode = 1;     // 0 scroll from the top, 1 write in place, 2 either
    std::uint32_t glyph_count = 1;  // glyphs of the strip, 1..255
};

// Odds 1 in N that an idle column starts a drop in one step, by density.
[[nodiscard]] std::uint32_t spawn_odds(std::uint32_t density);

class MatrixRain {
public:
    static constexpr std::uint32_t glyph_mask = 0xFFu;
    static constexpr std::uint32_t changed_bit = 1u << 16;
    static constexpr std::uint32_t glowing_bit = 1u << 17;

    struct Column {
        std::int32_t length = 0;    // glyphs still to write; 0 or less: idle
        std::int32_t delay = 0;     // steps to wait before the next write
        std::int32_t position = 0;  // row written next; negative: scroll in from the top
    };

    MatrixRain() = default;
    // A zeroed grid of `columns` x `rows` cells (each at least 1), then the glowing cells.
    MatrixRain(std::uint32_t columns, std::uint32_t rows, const MatrixRainSettings& settings);

    // One simulation step. `batch_full`: the last sweep filled the sprite capacity, so drops
    // write empty cells until there is room again.
    void step(bool batch_full);

    // Visits every cell holding a glyph, row by row, as emit(column, row, glyph, brightness
    // class) while `capacity` allows (class 2 bright or glowing, 1 steady, 0 fading), and ages
    // the changed cells. Returns the number of cells that held a glyph.
    template <class Emit>
    std::uint32_t sweep(std::uint32_t capacity, Emit&& emit);

    [[nodiscard]] std::uint32_t columns() const { return columns_; }
    [[nodiscard]] std::uint32_t rows() const { return rows_; }
    [[nodiscard]] const MatrixRainSettings& settings() const { return settings_; }
    [[nodiscard]] std::uint32_t cell(std::uint32_t column, std::uint32_t row) const { return cells_[row * columns_ + column]; }
    [[nodiscard]] static std::uint32_t glyph_of(std::uint32_t cell) { return cell & glyph_mask; }
    [[nodiscard]] static std::int32_t fade_of(std::uint32_t cell) { return static_cast<std::int8_t>((cell >> 8) & 0xFFu); }
    [[nodiscard]] const Column& column(std::uint32_t i) const { return columns_state_[i]; }
    // For tests: start a drop by hand.
    void set_column(std::uint32_t i, const Column& c) { columns_state_[i] = c; }
    // Writes glyph `glyph` into column `column` at `row` (negative: scroll the column down
    // first and write row 0).
    void write_glyph(std::uint32_t column, std::int32_t row, std::uint32_t glyph);
    void choose_glowing_cells();

private:
    [[nodiscard]] std::uint32_t& at(std::uint32_t column, std::uint32_t row) { return cells_[row * columns_ + column]; }
    static std::uint32_t with_fade(std::uint32_t cell, std::int32_t fade)
    {
        return (cell & ~0xFF00u) | ((static_cast<std::uint32_t>(fade) & 0xFFu) << 8);
    }
    static std::uint32_t with_glyph(std::uint32_t cell, std::uint32_t glyph) { return (cell & ~glyph_mask) | (glyph & glyph_mask); }

    std::uint32_t columns_ = 0, rows_ = 0;
    MatrixRainSettings settings_;
    std::vector<std::uint32_t> cells_;
    std::vector<Column> columns_state_;
};

template <class Emit>
std::uint32_t MatrixRain::sweep(std::uint32_t capacity, Emit&& emit)
{
    std::uint32_t count = 0, emitted = 0;
    for (std::uint32_t r = 0; r < rows_; ++r) {
        for (std::uint32_t c = 0; c < columns_; ++c) {
            std::uint32_t& cell = at(c, r);
            const std::uint32_t glyph = glyph_of(cell);
            const std::int32_t fade = fade_of(cell);
            if (glyph != 0) {
                ++count;
                if (emitted < capacity) {
                    const int brightness = (fade > 0 || (cell & glowing_bit) != 0) ? 2 : fade == 0 ? 1 : 0;
                    emit(c, r, glyph, brightness);
                    ++emitted;
                }
            }
            if ((cell & changed_bit) == 0) continue;
            cell &= ~changed_bit;
            if (fade > 0) {
                cell = with_fade(cell, fade - 1) | changed_bit;
            } else if (fade < 0) {
                cell = with_fade(cell, fade + 1);
                if (fade == -1) cell = with_glyph(cell, 0) | changed_bit;
            }
            if ((cell & glowing_bit) != 0 && glyph_of(cell) != 0)
                cell = with_glyph(cell, static_cast<std::uint32_t>(core::crt_rand()) % settings_.glyph_count) | changed_bit;
        }
    }
    return count;
}

}  // namespace layers
