// layers/ds_glass_ball_light.h: DS_GlassBallLight, the scene inside a glass ball.
//
// What it does: draws the slide (picture and objects) into the layer's scene texture, then
// shows it through a glass ball standing in front of a background: the ball is a square in a
// small perspective set-up whose second texture stage reads the scene at coordinates made from
// the camera-space position, bent by fixed-function bump environment mapping with a generated
// hemispherical du/dv map, so the middle shows the scene's middle and the rim bends outwards.
// Two highlight pictures and an optional stand go over it; a circle mask lays the background
// over the square's corners. The background is a picture (background mode 1) or a vertical
// gradient between two colours. The scene in the ball can stand still, scroll either way or
// wobble.
// What it does not do: use an effect. A ball hidden by its setting shows the slide as the base
// layer would.
// Per frame: the layout's few matrices and six small draws; no allocation.
// Depends on scene/ds_2d_light.h, scene/view_2d.h, params, gfx. Threading: the render thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "params/field_list.h"
#include "params/media_color.h"
#include "params/media_param_t.h"
#include "params/scaled_param.h"
#include "scene/ds_2d_light.h"

class DS_GlassBallLight final : public DS_2D_Light {
public:
    static constexpr std::int32_t current_version = 1;

    // Position and two texture coordinate sets (28 bytes, format pt2).
    struct BallVertex {
        float x = 0, y = 0, z = 0;
        float u = 0, v = 0;
        float u1 = 0, v1 = 0;
    };
    static_assert(sizeof(BallVertex) == 28);

    // Results of the layout, in the units the drawing uses.
    struct Derived {
        float camera_distance = -600;  // the eye's z (negative: in front of the ball)
        float glass_scale = 1;         // how much of the scene the ball shows
        float glass_offset = 0;
        float wobble_scale = 0.125f;  // the wobble's share of the scene width
        float kx = 1, ky = 1;         // the view's camera and mode scaling
        float ox = 0, oy = 0;         // the view's pan, in target pixels
        float qx = 1, qy = 1;         // the background's share of the target
    };

    DS_GlassBallLight();
    ~DS_GlassBallLight() override;

    // Record: the four picture links, scroll speed (uint32, notifying), ball position (point),
    // size, thickness (uint32), highlight A, highlight B, stand, background mode, scroll mode,
    // gradient top and bottom colours (int32), then the DS_2D_Light record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    void prepare_after_loading() override;
    void restore_device_objects() override;
    void release_shown_objects() override;
    void finish() override;
    void update(float time) override;
    void set_size(std::int32_t width, std::int32_t height) override;
    void set_picture_position(std::int32_t mode) override;
    // A pushed size lays the ball out for that target (a preview, an object's own target)
    // instead of the back buffer; popping lays it out for the screen again.
    void push_target(std::uint32_t width, std::uint32_t height, std::int32_t mode) override;
    void pop_target() override;
    [[nodiscard]] bool needs_scene_input() const override { return ball_hidden.value() == 0; }

    [[nodiscard]] const Derived& derived() const { return derived_; }
    [[nodiscard]] float wobble() const { return wobble_; }
    [[nodiscard]] const std::shared_ptr<gfx::Texture>& bump_map() const { return bump_map_; }

    DS_ImageFileLink highlight_a;                      // default: resource_ids::ball_highlight
    DS_ImageFileLink highlight_b;                      // resource 59
    DS_ImageFileLink stand_image;                      // resource 60
    DS_ImageFileLink background_image;                 // resource 5
    UINTSclaleTo<float> scroll_speed{0, 0.02f, 1.0f};  // the scroll and wobble clock's rate, 1.0
    MediaParamTB<document::Point> ball_position{};     // pixels from the layout's reference
    MediaParamT<std::uint32_t> size{100};              // ball size, percent
    MediaParamT<std::uint32_t> thickness{0};           // strength of the glass
    MediaParamT<std::int32_t> ball_hidden{0};          // not stored; non-zero: no ball
    MediaParamT<std::int32_t> highlight_a_enabled{1};
    MediaParamT<std::int32_t> highlight_b_enabled{1};
    MediaParamT<std::int32_t> stand_enabled{0};
    MediaParamT<std::int32_t> background_mode{0};  // 1 the background picture, else the gradient
    MediaParamT<std::int32_t> scroll_mode{3};      // 0 still, 1 and 2 scroll, 3 wobble
    MediaColor gradient_top{0};                    // 0x00BBGGRR
    MediaColor gradient_bottom{0};

private:
    void load_pictures();
    void make_textures();
    void make_gradient();
    void layout(std::int32_t width, std::int32_t height);
    // The size the layout places things in: the pushed size while one is pushed, else the
    // back buffer's (the layer's size without a device).
    [[nodiscard]] gfx::SurfaceDesc target_size(const gfx::Device* device, std::int32_t width, std::int32_t height) const;
    void compute_derived();
    // World, view, projection and the stage-1 texture matrix for one pass.
    void set_ball_camera(gfx::Device& device, bool refracted);
    void draw_background(gfx::Device& device);
    void draw_scrolled_scene(gfx::Device& device);

    TextureRecord background_record_;
    std::shared_ptr<gfx::Texture> highlight_a_texture_, highlight_b_texture_, stand_texture_;
    std::shared_ptr<gfx::Texture> bump_map_, circle_mask_, gradient_;
    std::array<BallVertex, 4> ball_quad_{};
    std::array<BallVertex, 4> stand_quad_{};
    std::int32_t background_choice_ = 2;  // picture position of the background
    // While a size is pushed: the screen's background choice, to be restored when it is popped.
    struct Pushed {
        std::int32_t background_choice = 2;
    };
    std::optional<Pushed> pushed_;
    Derived derived_;
    float scroll_clock_ = 0, previous_time_ = 0;  // the scroll and wobble clock
    bool clock_started_ = false;
    float scroll_share_ = 0;  // scroll modes 1 and 2: the scene copy's shift, share of the width
    float wobble_ = 0;        // -1 .. 1
    ParamBinder<DS_GlassBallLight> binder_{*this};
};
