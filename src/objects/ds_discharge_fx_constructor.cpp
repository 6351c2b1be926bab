#include "objects/ds_discharge_fx_constructor.h"

#include <algorithm>

#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "core/crt_random.h"
#include "stage/scene_reference.h"
#include "core/resource_ids.h"

namespace {

core::Vector3 operator+(core::Vector3 a, core::Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
core::Vector3 operator-(core::Vector3 a, core::Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
core::Vector3 operator*(float s, core::Vector3 v) { return {s * v.x, s * v.y, s * v.z}; }
core::Vector3 mix(core::Vector3 a, core::Vector3 b, float p) { return a + p * (b - a); }

}  // namespace

DS_DischargeFXConstructor::DS_DischargeFXConstructor()
{
    const auto& scene = stage::scene_reference();
    end.set_value({right * static_cast<float>(scene.width) - 100, bottom * static_cast<float>(scene.height) - 100, 0});
    size.set_value(50);
    blend_mode.set_value(1);
    colour.set_value(0xFFFFCC);
    glow_colour.set_value(0xFF9900);
    effect_file.store_without_notify(params::FileKey::authoring_resource(core::resource_ids::discharge_glow_effect));
}

void DS_DischargeFXConstructor::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_DischargeFXConstructor::write(DS_IOF_Virtual& out) const
{
    params::write_fields(out, u"DS_DischargeFXConstructor", current_version, *this);
}

void DS_DischargeFXConstructor::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_DischargeFXConstructor::fields(params::FieldList& f)
{
    f.param("start", start, params::Apply::stored);
    f.param("end", end, params::Apply::stored);
    f.param("jitter", jitter, params::Apply::notify);
    f.param("style", style, params::Apply::stored);
    f.param("flicker", flicker, params::Apply::notify);
    f.param("morph_speed", morph_speed, params::Apply::notify);
    f.base<DS_GlowEffectCtrl>(*this);
}

std::unique_ptr<DS_ABObj_Constructor> DS_DischargeFXConstructor::clone() const
{
    return std::make_unique<DS_DischargeFXConstructor>(*this);
}

void DS_DischargeFXConstructor::load_effect()
{
    main_image.store_without_notify(
        params::FileKey::authoring_resource(style.value() != 0 ? core::resource_ids::discharge_arc : core::resource_ids::discharge_soft));
    DS_GlowEffectCtrl::load_effect();
}

void DS_DischargeFXConstructor::generate_path(std::vector<PathNode>& path) const
{
    const float j = jitter.output();
    const core::Vector3 from = start.value(), to = end.value(), whole = to - from;
    const core::Vector3 across = core::vec3_normalize({whole.y, -whole.x, 0});
    core::Vector3 c = from;
    const auto n = static_cast<std::uint32_t>(path.size());
    for (std::uint32_t e = 0; e < n; ++e) {
        core::Vector3 d = to - c;
        const float length = core::vec3_length(d) / static_cast<float>(n - e);
        if (e + 1 != n) {
            const float j1 = uniform(-j, j), j2 = uniform(-j, j);
            d = {d.x + j1 * d.y, d.y + j2 * d.x, 2 * d.z};
        }
        PathNode& node = path[e];
        node.direction = core::vec3_normalize(d);
        node.across = across;
        const core::Vector3 next = c + length * node.direction;
        node.position = 0.5f * (c + next);
        node.length = length;
        c = next;
    }
}

void DS_DischargeFXConstructor::initialise_sprite(SpriteRecord& /*sprite*/)
{
    // Every sprite made remakes both paths, and only the last remaking is ever seen. Making
    // them each time costs count x count draws (a 16,384-sprite discharge took most of a
    // minute), so the draws are passed over here, in one jump, and the paths are made once,
    // from where the last remaking began, before they are first used: the same paths and the
    // same sequence afterwards, at a cost linear in the count.
    const std::uint32_t n = drawable_count();
    pending_paths_ = PendingPaths{core::crt_state(), n};
    core::crt_skip(draws_per_path(n) * 2);
}

std::uint64_t DS_DischargeFXConstructor::draws_per_path(std::uint32_t nodes)
{
    // Two sideways draws for every node but the last.
    return nodes > 0 ? 2ull * (nodes - 1) : 0;
}

void DS_DischargeFXConstructor::make_paths(std::uint32_t nodes)
{
    path_a.assign(nodes, PathNode{});
    path_b.assign(nodes, PathNode{});
    generate_path(path_a);
    generate_path(path_b);
}

void DS_DischargeFXConstructor::make_pending_paths()
{
    if (!pending_paths_) return;
    const core::CrtReplay replay(pending_paths_->state);
    make_paths(pending_paths_->nodes);
    pending_paths_.reset();
}

void DS_DischargeFXConstructor::per_frame_hook()
{
    make_pending_paths();
    // A lowered count makes no sprites: the paths are remade at the new length here, so the
    // last drawn segment still ends at the end point.
    if (path_a.size() != drawable_count()) make_paths(drawable_count());
    shown_start = start.value();
    segment_index = 0;
    if (local_time - last_path_time > 0.1f) {
        last_path_time = local_time;
        regenerated = true;
        std::copy(path_b.begin(), path_b.end(), path_a.begin());
        generate_path(path_b);
    } else {
        regenerated = false;
    }
}

void DS_DischargeFXConstructor::advance_sprite(SpriteRecord& sprite)
{
    const std::uint32_t i = segment_index;
    if (i >= path_a.size() || i >= path_b.size()) return;  // sprites beyond the drawn count
    const float p = (local_time - last_path_time) * morph_speed.output();
    const PathNode& a = path_a[i];
    const PathNode& b = path_b[i];
    sprite.position = mix(a.position, b.position, p);
    sprite.u_axis = mix(a.direction, b.direction, p);
    sprite.v_axis = mix(a.across, b.across, p);
    sprite.half_width = (a.length + p * (b.length - a.length)) * 0.5f;
    sprite.half_height = static_cast<float>(size.value()) * 0.5f;
    sprite.extra_velocity = {};
    sprite.velocity = {};
    const float show_time = last_time;
    if (flicker.output() < show_time - sprite.timer) {
        sprite.timer = show_time;
        const bool upper = random_even();
        sprite.v0 = upper ? 0.5f : 0.0f;
        sprite.v1 = upper ? 1.0f : 0.5f;
        if (core::crt_rand() % 2 != 0) std::swap(sprite.v0, sprite.v1);
    }
    const auto segments = static_cast<std::uint32_t>(path_a.size());
    sprite.u0 = i == 0 ? 0.0f : 0.195f;
    sprite.u1 = segments == i + 1 ? 1.0f : 0.805f;
    segment_index = i + 1;
    refresh_colour(sprite);
}
