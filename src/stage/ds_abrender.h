// stage/ds_abrender.h: DS_ABRender, the render interface a layer offers its scene objects.
//
// Scene objects draw themselves through their slide's layer: they push and pop off-screen
// targets (the view follows the target's size), read the texture holding the scene drawn so
// far, use the layer's full-screen quad and the picture's size, draw meshes through an effect
// (brushes) or ask for the view's matrices to place them in a vertex program of their own,
// and hand it sets of sprites, 3D mesh parts and outlines to draw in picture pixels, plain or
// through an effect's passes.
// Depends on document/ds_iof_item.h and the plain draw descriptions of stage/ (picture quad,
// indexed mesh, mesh part, sprite batch, screen quads, view transforms). Threading: the render
// thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "document/ds_iof_item.h"
#include "stage/indexed_mesh.h"
#include "stage/mesh_part.h"
#include "stage/picture_quad.h"
#include "stage/screen_quad.h"
#include "stage/sprite_batch.h"
#include "stage/view_transforms.h"

namespace gfx {
class Texture;
}  // namespace gfx
namespace media {
class Effect;
}  // namespace media

class DS_ABRender : public DS_IOF_Item {
public:
    // Targets of `width` x `height` pixels: the view is recomputed for them in `mode`; pops
    // restore the size and the mode that were current before the push.
    virtual void push_target(std::uint32_t width, std::uint32_t height, std::int32_t mode) = 0;
    virtual void pop_target() = 0;

    // The texture holding the scene drawn so far (set by the slide's draw loop; may be null).
    [[nodiscard]] virtual const std::shared_ptr<gfx::Texture>& background_texture() const = 0;
    // The background picture in picture pixels, also the layer's full-screen quad.
    [[nodiscard]] virtual const stage::PictureQuad& full_screen_quad() const = 0;
    // The picture's size in pixels (the scene size of the objects).
    [[nodiscard]] virtual std::uint32_t picture_width() const = 0;
    [[nodiscard]] virtual std::uint32_t picture_height() const = 0;

    // Draws `mesh` (picture pixels, placed by its frame through the layer's view) once per
    // pass of `effect`'s selected technique. The effect's passes set every render state the
    // draw needs; the caller has set its parameters.
    virtual void draw_with_effect(const stage::PictureQuad& mesh, media::Effect& effect) = 0;
    // The same for an indexed triangle list of any vertex format.
    virtual void draw_indexed_with_effect(const stage::IndexedMesh& mesh, media::Effect& effect) = 0;
    // The view's transforms for a frame in picture pixels, for effects with vertex programs.
    [[nodiscard]] virtual stage::ViewTransforms view_transforms(const core::Matrix& frame) const = 0;
    // Draws a set of sprites through the view: one indexed draw, two with a second texture.
    // Must not allocate or throw.
    virtual void draw_sprite_array(const stage::SpriteBatch& batch) = 0;
    // The same sprites once per pass of `effect`'s selected technique, with their indices.
    virtual void draw_sprite_array_with_effect(const stage::SpriteBatch& batch, media::Effect& effect) = 0;
    // A 3D mesh part once per frame of its instance list, each with that frame's world matrix
    // (picture pixels) through the view: culling counter-clockwise faces for a frame whose
    // counter-clockwise flag is set, clockwise ones otherwise, without depth test or lighting.
    // A two-sided part is alpha-blended and drawn a second time with the opposite culling.
    // Must not allocate or throw.
    virtual void draw_mesh_part(const stage::MeshPart& part) = 0;
    // A part drawn with both faces for every instance (one pass culling each way), alpha-
    // blended, colour and alpha from its texture alone: leaves and petals seen from either side.
    virtual void draw_double_sided_mesh_part(const stage::MeshPart& part) = 0;
    // A pre-transformed textured quad in back-buffer pixels, alpha-blended (alpha = texture x
    // vertex alpha): how an object that reads the scene puts it back when it has nothing else.
    virtual void draw_textured_screen_quad(const stage::TexturedScreenQuad& quad) = 0;
    // An object's outline in picture pixels (an editing aid: playback never asks for one).
    virtual void draw_outline(const stage::OutlineQuad& quad, bool selected, bool pulse) = 0;

protected:
    DS_ABRender() = default;
    DS_ABRender(const DS_ABRender&) = default;
};
