// scene/ds_2d_light.h: DS_2D_Light, the base layer that draws a slide's background picture.
//
// What it does: draws the background picture over the whole target in the chosen picture
// position (stretch, fit with black bars, fill) through the shared 2D view, moves its camera
// over it, runs the off-screen chain (a render-target pair) for objects that read the scene
// drawn so far, and offers the render interface (DS_ABRender) through which objects draw.
// Every special layer derives from it and overrides its operations.
// What it does not do: fade (the slide show does), own the objects (the slide does).
// Per frame it only sets states, recomputes a few matrices and draws a two-triangle strip:
// nothing allocates and nothing throws.
// Depends on scene (view, camera, pair, picture quad, current device and manager), params,
// document, stage/scene_reference.h, gfx.
// Threading: the render thread only.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "document/record_reader.h"
#include "params/field_list.h"
#include "params/field_visitor.h"
#include "params/file_link.h"
#include "params/param_binder.h"
#include "scene/dsm_camera.h"
#include "stage/ds_abrender.h"
#include "stage/picture_quad.h"
#include "stage/render_target_pair.h"
#include "stage/screen_quad.h"

class DS_2D_Light : public DS_ABRender {
public:
    static constexpr std::int32_t current_version = 3;

    DS_2D_Light();
    ~DS_2D_Light() override;
    DS_2D_Light(const DS_2D_Light&) = delete;
    DS_2D_Light& operator=(const DS_2D_Light&) = delete;

    // Record: version 2 adds the picture key, version 3 the camera record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    // The picture and the camera; special layers add their fields after these.
    virtual void describe(params::FieldVisitor& fields);
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    // ---- render interface -------------------------------------------------------------
    void push_target(std::uint32_t width, std::uint32_t height, std::int32_t mode) override;
    void pop_target() override;
    [[nodiscard]] const std::shared_ptr<gfx::Texture>& background_texture() const override { return background_texture_; }
    [[nodiscard]] const stage::PictureQuad& full_screen_quad() const override { return quad_; }
    [[nodiscard]] std::uint32_t picture_width() const override { return quad_.picture.width; }
    [[nodiscard]] std::uint32_t picture_height() const override { return quad_.picture.height; }
    void draw_with_effect(const stage::PictureQuad& mesh, media::Effect& effect) override;
    void draw_indexed_with_effect(const stage::IndexedMesh& mesh, media::Effect& effect) override;
    [[nodiscard]] stage::ViewTransforms view_transforms(const core::Matrix& frame) const override;
    void draw_sprite_array(const stage::SpriteBatch& batch) override;
    void draw_sprite_array_with_effect(const stage::SpriteBatch& batch, media::Effect& effect) override;
    void draw_outline(const stage::OutlineQuad& quad, bool selected, bool pulse) override;
    void draw_mesh_part(const stage::MeshPart& part) override;
    void draw_double_sided_mesh_part(const stage::MeshPart& part) override;

    // ---- the layer's own operations ----------------------------------------------------
    // Builds the picture quad and colours the view's bars black.
    virtual void prepare_after_loading();
    // Base render states, the resource manager's reset, the render-target pair; a layer makes
    // here whatever release_shown_objects let go of.
    virtual void restore_device_objects();
    // The device is lost: what the layer made goes (release_shown_objects), and the resource
    // manager's effects are told.
    void release_device_objects();
    // The slide stops being shown: the layer lets go of what it made for drawing (targets,
    // buffers, textures derived from its pictures) until restore_device_objects makes it again,
    // so that a slide that is not shown holds only its settings and the document's bytes.
    virtual void release_shown_objects();
    // The slide stops being shown and `next`'s starts: the screen-sized targets, which every
    // slide needs alike, go to `next` instead of staying with a slide that is not drawn.
    virtual void hand_over_scene_targets(DS_2D_Light& next);
    // Fit mode: the four border bars.
    virtual void finish();
    virtual void draw_own_picture();
    // Advances the camera to absolute time `time` (seconds).
    virtual void update(float time);
    virtual void set_size(std::int32_t width, std::int32_t height);
    virtual void set_picture_position(std::int32_t mode);
    [[nodiscard]] virtual bool camera_active() const { return camera.active(); }
    // Alpha-blended pre-transformed quad, colour and alpha from its vertices.
    virtual void draw_coloured_screen_quad(const stage::ScreenQuad& quad);
    // Alpha-blended pre-transformed textured quad, alpha = texture x vertex alpha.
    void draw_textured_screen_quad(const stage::TexturedScreenQuad& quad) override;
    // Starts drawing into the render-target pair, in the off-screen mode.
    virtual void begin_chain();
    // Back to the screen in the layer's mode; `clear` clears it to opaque black. Returns the
    // pair, whose current texture holds the scene drawn so far.
    virtual stage::RenderTargetPair& end_chain(bool clear);
    // One pass of the chain before an object that reads the scene; `passes_left` counts this
    // one. The texture holding everything so far becomes the background texture.
    virtual void advance_chain(int passes_left);
    [[nodiscard]] virtual bool needs_scene_input() const { return false; }
    // The background picture changed: rebuild the quad and re-apply the size.
    virtual void settings_changed();

    // Makes the process-wide view and scene reference this layer's again (its size and picture
    // position; the camera is set by update()). Monitors draw one after the other, and each
    // one's layer leaves the view in its own size, so every layer claims it before it draws.
    void select_view();

    // Slide activation: camera mode 1, pan cleared; answers whether it was already active.
    bool reset_activation_state() { return camera.reset_activation(); }

    [[nodiscard]] std::int32_t layer_mode() const { return layer_mode_; }
    [[nodiscard]] std::int32_t width() const { return width_; }
    [[nodiscard]] std::int32_t height() const { return height_; }
    [[nodiscard]] const stage::RenderTargetPair& target_pair() const { return pair_; }

    DS_ImageFileLink background_picture;  // default: resource_ids::layer_background
    DSM_Camera camera;

protected:
    // Recomputes the shared view for the current size in `mode` (own_target: a pushed target).
    void recompute_view(std::int32_t mode, bool own_target);
    void publish_scene_reference();
    // The pre-transformed textured quad, alpha-blended or (blended false) replacing what is
    // under it, texture alpha and all.
    void draw_screen_quad(const stage::TexturedScreenQuad& quad, bool blended);

    stage::PictureQuad quad_;
    std::shared_ptr<gfx::Texture> background_texture_;  // a texture of the pair, or none
    stage::RenderTargetPair pair_;

private:
    std::int32_t layer_mode_ = 1;                                    // picture position of this layer
    std::int32_t push_mode_ = 1;                                     // view mode saved by the last push
    std::vector<std::pair<std::int32_t, std::int32_t>> size_stack_;  // sizes saved by pushes
    std::int32_t width_ = 0, height_ = 0;                            // target size, pixels
    ParamBinder<DS_2D_Light> binder_{*this};
};
