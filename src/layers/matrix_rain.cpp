/*
 * Simulates columns of falling glyphs on a grid of packed cells holding glyph, fade and flags.
 * Each step moves the columns on through write_glyph, flares some settled cells, then starts new
 * drops in idle columns. A column position of -1 means its contents scroll down from the top; from
 * 0 up, the drop writes in place and walks down.
 */
#include "layers/matrix_rain.h"

#include <algorithm>

namespace layers {

namespace {

std::uint32_t rnd() { return static_cast<std::uint32_t>(core::crt_rand()); }

}  // namespace

// Gives N for a one in N chance that an idle column starts a drop in a step: density 50 gives 7,
// and 90 or more starts one every time.
std::uint32_t spawn_odds(std::uint32_t d)
{
    if (d < 10) return 85;
    if (d < 15) return 60;
    if (d < 20) return 45;
    if (d < 25) return 25;
    if (d < 30) return 20;
    if (d < 35) return 15;
    if (d < 45) return 10;
    if (d < 50) return 8;
    if (d < 55) return 7;
    if (d <= 64) return 5;
    if (d < 80) return 3;
    if (d < 90) return 2;
    return 1;
}

MatrixRain::MatrixRain(std::uint32_t columns, std::uint32_t rows, const MatrixRainSettings& settings)
    : columns_(std::max(columns, 1u)), rows_(std::max(rows, 1u)), settings_(settings)
{
    // Glyph 0 means an empty cell, so real glyphs are numbered from 1. A count of zero would also
    // make the modulo in step divide by zero.
    settings_.glyph_count = std::clamp(settings_.glyph_count, 1u, 255u);
    cells_.assign(static_cast<std::size_t>(columns_) * rows_, 0u);
    columns_state_.assign(columns_, Column{});
    choose_glowing_cells();
}

void MatrixRain::choose_glowing_cells()
{
    if (cells_.empty()) return;
    for (std::uint32_t& cell : cells_) cell &= ~glowing_bit;
    // Random picks may hit the same cell twice, so fewer cells can end up glowing.
    for (std::uint32_t i = 1; i < settings_.glow_count; ++i) {
        const std::uint32_t c = rnd() % columns_;
        const std::uint32_t r = rnd() % rows_;
        at(c, r) |= glowing_bit;
    }
}

void MatrixRain::write_glyph(std::uint32_t column, std::int32_t row, std::uint32_t glyph)
{
    if (row >= static_cast<std::int32_t>(rows_)) return;
    const bool scrolled = row < 0;
    if (scrolled) {
        // Works from the bottom up, so each cell copies its upper neighbour before that one is
        // overwritten.
        for (std::uint32_t r = rows_ - 1; r >= 1; --r) {
            std::uint32_t& cell = at(column, r);
            const std::uint32_t above = at(column, r - 1);
            if (glyph_of(cell) != 0 && glyph_of(above) == 0) {
                cell = with_fade(cell, -1);  // the drop's tail has passed: fade out
            } else {
                cell = with_fade(with_glyph(cell, glyph_of(above)), fade_of(above));
            }
            cell |= changed_bit;
        }
        row = 0;
    }
    std::uint32_t& target = at(column, static_cast<std::uint32_t>(row));
    target = with_glyph(target, glyph) | changed_bit;
    if (glyph == 0) return;
    target = with_fade(target, scrolled ? 0 : 1 + static_cast<std::int32_t>(rnd() & 1u));
}

void MatrixRain::step(bool batch_full)
{
    if (cells_.empty()) return;
    for (std::uint32_t i = 0; i < columns_; ++i) {
        Column& c = columns_state_[i];
        if (c.delay > 0) {
            --c.delay;
        } else {
            if (c.length <= 0) {
                write_glyph(i, c.position, 0);
            } else {
                // A full batch writes blanks but still uses up the drop's length.
                write_glyph(i, c.position, batch_full ? 0 : rnd() % settings_.glyph_count + 1);
                --c.length;
            }
            // Scrolling columns stay at -1. A walking one may run past the last row, where
            // write_glyph ignores it.
            if (c.position >= 0) ++c.position;
        }
        if (rnd() % 10 == 0) c.delay = static_cast<std::int32_t>(rnd() % 5 + rnd() % 5);
    }

    if (settings_.changes != 0 && columns_ / 2 != 0) {
        // With 80 columns this gives -1 to 38; zero or less means no flares.
        const std::int32_t flares = static_cast<std::int32_t>(rnd() % (columns_ / 2 * 10) / 10) - 1;
        for (std::int32_t n = 0; n < flares; ++n) {
            const std::uint32_t col = rnd() % columns_;
            const std::uint32_t row = rnd() % rows_;
            std::uint32_t& cell = at(col, row);
            if (glyph_of(cell) != 0 && fade_of(cell) == 0) cell = with_fade(cell, static_cast<std::int32_t>(rnd() % 20)) | changed_bit;
        }
    }
    const std::uint32_t odds = spawn_odds(settings_.density);
    for (Column& c : columns_state_) {
        if (c.length > 0 || rnd() % odds != 0) continue;
        c.length = static_cast<std::int32_t>(rnd() % rows_ + 3);
        c.delay = static_cast<std::int32_t>(rnd() % 5 + rnd() % 5);
        // A length of 0 makes the column write blanks from its new position, which wipes old
        // glyphs.
        if ((rnd() & 3u) != 0) c.length = 0;  // three drops in four erase
        const bool in_place = settings_.drop_mode == 1 || (settings_.drop_mode == 2 && (rnd() & 1u) != 0);
        // A grid of one row has no upper half to start in: row 0.
        c.position = in_place ? static_cast<std::int32_t>(rnd() % std::max(rows_ / 2, 1u)) : -1;
    }
    if (rnd() % 500 == 0) choose_glowing_cells();
}

}  // namespace layers
