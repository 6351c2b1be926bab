// objects/ds_discharge_fx_constructor.h: DS_DischargeFXConstructor, an electric discharge
// between two points, drawn with a glow.
//
// A chain of `count` sprites follows a jagged path from start to end. Ten times a second (of
// local time) a new path is made and the shown path morphs from the previous one towards it
// at the morph speed; every segment flickers between two image variants (and their mirror
// images) every `flicker` seconds of show time. The segment picture is built in: resource_ids::discharge_arc
// (style non-zero) or discharge_soft (style zero); the glow effect is discharge_glow_effect.
// Depends on objects/ds_glow_effect_ctrl.h, params, core/crt_random.h. Threading: the render
// thread only; paths are sized only when sprites are made or the count changes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/math.h"
#include "objects/ds_glow_effect_ctrl.h"
#include "params/field_list.h"
#include "params/media_param_t.h"

class DS_DischargeFXConstructor : public DS_GlowEffectCtrl {
public:
    static constexpr std::int32_t current_version = 1;

    // One segment of a path (40 bytes of plain data).
    struct PathNode {
        core::Vector3 position;   // midpoint of the segment
        core::Vector3 direction;  // unit vector along it
        core::Vector3 across;     // unit vector across it
        float length = 0;         // pixels
    };

    // Ends 100 pixels in from the rectangle's top-left and bottom-right corners.
    DS_DischargeFXConstructor();
    DS_DischargeFXConstructor(const DS_DischargeFXConstructor&) = default;
    ~DS_DischargeFXConstructor() override = default;

    // Record: start, end, jitter, style, flicker, morph speed, then the DS_GlowEffectCtrl record.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);
    [[nodiscard]] std::unique_ptr<DS_ABObj_Constructor> clone() const override;

    // The effect, then the built-in segment picture as the main image, then the textures.
    void load_effect() override;
    // Makes paths still pending from sprites made; then, ten times a second, the newest path
    // becomes the previous one and a new one is made.
    void per_frame_hook() override;
    // Both paths made anew, one node a sprite (made before their first use, see the .cpp).
    void initialise_sprite(SpriteRecord& sprite) override;
    // Sprite k takes node k of the shown path.
    void advance_sprite(SpriteRecord& sprite) override;

    // A path from start to end with `path_a.size()` segments, each bent by the jitter.
    void generate_path(std::vector<PathNode>& path) const;

    MediaParamT<core::Vector3> start{core::Vector3{100, 100, 0}};  // scene pixels
    MediaParamT<core::Vector3> end;                                // scene pixels
    UINTSclaleTo<float> jitter{50, 0.01f, 0.0f};                   // sideways randomness J
    MediaParamT<std::int32_t> style{1};                            // non-zero: the sharp picture
    UINTSclaleTo<float> flicker{100, -0.001f, 0.1f};               // seconds between variants F
    UINTSclaleTo<float> morph_speed{50, 0.1f, 0.0f};               // fraction a second M
    std::vector<PathNode> path_a, path_b;                          // previous and newest path
    core::Vector3 shown_start{};
    std::uint32_t segment_index = 0;
    float last_path_time = 0;  // local time of the last new path
    bool regenerated = true;

private:
    // Where the last remaking of the paths began, until the paths are made from there.
    struct PendingPaths {
        std::uint32_t state = 0;  // of the random generator
        std::uint32_t nodes = 0;
    };

    static std::uint64_t draws_per_path(std::uint32_t nodes);
    void make_paths(std::uint32_t nodes);
    void make_pending_paths();

    std::optional<PendingPaths> pending_paths_;
};
