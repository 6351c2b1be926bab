// scenegen/models.h: the small 3D models of the butterflies, the clock and the falling leaves,
// with their pictures, and the meadow they fly over.
//
// Meshes are written as text .x files (one mesh, positions, triangles, texture coordinates).
// They are modelled y up and written with y negated, because the scene's y axis points down
// the screen; the winding is chosen so that the faces turned to the viewer are the ones the
// layer draws first. Pictures are painted in the meshes' own texture mapping. Everything is a
// pure function of nothing: the same files on every machine.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "image_files.h"

namespace scenegen {

// Butterfly body: head along +z, about 40 units long. Picture: dark, furry stripes.
std::string butterfly_body_x();
std::vector<std::uint8_t> paint_butterfly_body(int size);  // RGBA
// One wing (fore and hind wing in one outline) spanning +x from the root at the origin, in the
// x-z plane, about 65 units long. Picture: the wing seen from above, mapped u = x / 70,
// v = 0.5 - z / 100. RGBA, transparent outside the outline.
std::string butterfly_wing_x();
std::vector<std::uint8_t> paint_butterfly_wing(int size);
// Clock: a dial of radius 44 inside a bevelled rim to radius 50, in the x-z plane facing -y,
// twelve o'clock along +z, mapped u = 0.5 + x / 100, v = 0.5 - z / 100.
std::string clock_x();
std::vector<std::uint8_t> paint_clock_face(int size);   // RGBA: dial, ticks, brass rim
std::vector<std::uint8_t> paint_clock_hands(int size);  // RGBA: dark blued steel
// An autumn leaf of exactly 500 triangles, folded along its midrib and curled, about 60 units
// long along x. Picture mapped u along the leaf, v across it; RGBA.
std::string leaf_x();
std::vector<std::uint8_t> paint_leaf(int width, int height);

Picture paint_meadow(int width, int height);  // a summer meadow under a blue sky

void write_text(const std::filesystem::path& path, const std::string& text);

// Writes every file above into `out`: butterfly_body.x, butterfly_wing.x, clock.x, leaf.x, their
// pictures as PNG and meadow.jpg (width x height).
void write_objects3d_files(const std::filesystem::path& out, int width, int height);

}  // namespace scenegen
