/*
 * Covers a 2D layer with a grid of falling glyphs and feeds them to one sprite batch. Preparing
 * the layer, or changing the glyph image or the background mode, refreshes the base picture, then
 * the glyph strip, the luminance map and the rain grid, because the later steps read what the
 * earlier ones set. Each update() moves the rain and records the visible cells in shown_;
 * draw_own_picture() turns that record into tinted quads without touching the simulation. shown_
 * takes its size from the batch's capacity, so both are sized together in recreate_rain().
 */
#include "layers/ds_matrix_code_light.h"

#include <algorithm>
#include <string>

#include "gfx/device.h"
#include "media/image_texture.h"
#include "params/field_describer.h"
#include "params/field_reader.h"
#include "params/field_writer.h"
#include "layers/layer_limits.h"
#include "scene/view_2d.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "core/resource_ids.h"

namespace {

// The map has a fixed size whatever the picture measures, so tint() can scale a grid position to
// it with integer arithmetic.
constexpr std::uint32_t luminance_side = 256;

std::uint32_t op(gfx::TextureOp o) { return static_cast<std::uint32_t>(o); }

// 0x00BBGGRR setting to the RGB of an A8R8G8B8 colour.
gfx::Color rgb_of(const MediaColor& c) { return gfx::argb(0, c.red(), c.green(), c.blue()); }

}  // namespace

DS_MatrixCodeLight::DS_MatrixCodeLight() : glyph_image(params::FileKey::authoring_resource(core::resource_ids::code_glyphs))
{
    // These five shape only the simulation, so a change rebuilds the rain and keeps the loaded
    // strip and the luminance map.
    for (MediaParam* p : std::initializer_list<MediaParam*>{&glyph_size, &density, &glow_count, &changes, &drop_mode})
        binder_.bind(*p, &DS_MatrixCodeLight::rain_settings_changed);
    // The luminance map exists only in background mode 1, so a change of mode has to go through
    // the full rebuild. The colours and the brightness are not bound here, since tint() reads them
    // for each glyph it colours.
    binder_.bind(background_mode, &DS_MatrixCodeLight::settings_changed);
    binder_.bind(glyph_image, &DS_MatrixCodeLight::settings_changed);
}

DS_MatrixCodeLight::~DS_MatrixCodeLight() = default;

void DS_MatrixCodeLight::read(document::RecordReader& in, std::int32_t version) { params::read_fields(in, version, *this); }

void DS_MatrixCodeLight::write(DS_IOF_Virtual& out) const { params::write_fields(out, u"DS_MatrixCodeLight", current_version, *this); }

void DS_MatrixCodeLight::describe(params::FieldVisitor& fields) { params::describe_fields(fields, current_version, *this); }

void DS_MatrixCodeLight::fields(params::FieldList& f)
{
    // The order of the entries is the order in the record; moving one breaks the reading of
    // records already written.
    f.param("glyph_size", glyph_size, params::Apply::stored);
    f.param("density", density, params::Apply::stored);
    f.param("glow_count", glow_count, params::Apply::stored);
    f.param("changes", changes, params::Apply::stored);
    f.param("background_mode", background_mode, params::Apply::stored);
    f.param("drop_mode", drop_mode, params::Apply::stored);
    f.colour("colour_1", colour_1, params::Apply::stored);
    f.colour("colour_2", colour_2, params::Apply::stored);
    f.param("brightness", brightness, params::Apply::notify);
    // A version 1 record carries no glyph link; the constructor has already set the code_glyphs
    // resource as the default.
    f.link("glyph_image", glyph_image, params::KeyKind::Picture, {.since = 2});
    f.base<DS_2D_Light>(*this);
}

// The base call comes before the steps that read quad_.picture, and load_glyphs() comes before
// recreate_rain(), which hands glyph_count_ to the rain. settings_changed() runs the same sequence
// but keeps the current size instead of 1 x 1.
void DS_MatrixCodeLight::prepare_after_loading()
{
    DS_2D_Light::prepare_after_loading();
    set_size(1, 1);
    load_glyphs();
    build_luminance_map();
    recreate_rain();
}

// Sets the strip texture and the number of glyphs the rain may pick from. Without a resource
// manager the strip record keeps its defaults.
void DS_MatrixCodeLight::load_glyphs()
{
    TextureRecord strip;
    if (DS_DocResManager* manager = resources::current_resource_manager())
        strip = DS_DocResManager::first_texture(manager->textures(glyph_image.key()));
    glyph_texture_ = strip.texture;
    // The strip is a column of square pictures, and the count is two more than the squares in it:
    // 32 x 1024 gives 32 + 2 = 34. A width of 0 skips the division and gives 2.
    const std::uint32_t count = (strip.width != 0 ? strip.height / strip.width : 0) + 2;
    // ShownGlyph keeps the glyph number in one byte, so 255 is the highest number that survives
    // the cast in update().
    glyph_count_ = std::min(count, 255u);
    if (count > glyph_count_)
        layers::report_clamp("falling code", "the glyph strip holds " + std::to_string(count) + " glyphs; using the first 255");
}

void DS_MatrixCodeLight::build_luminance_map()
{
    // Clearing first means that every early return below leaves an empty map, which luminance()
    // and tint() both treat as no map at all.
    luminance_.clear();
    gfx::Device* device = resources::current_device();
    if (background_mode.value() != 1 || device == nullptr || !quad_.picture.texture) return;
    std::shared_ptr<gfx::Texture> small;
    if (platform::failed(
            media::create_texture(*device, luminance_side, luminance_side, 1, 0, gfx::Format::A8R8G8B8, gfx::Pool::Managed, small)))
        return;
    // The surface copy scales the whole picture to 256 x 256, so the loop below costs the same for
    // a picture of any size.
    const auto source = quad_.picture.texture->surface_level(0);
    const auto target = small->surface_level(0);
    if (!source || !target || platform::failed(media::load_surface_from_surface(*device, *target, *source))) return;
    gfx::LockedRect locked;
    if (platform::failed(small->lock_rect(0, locked, nullptr, gfx::lock::read_only))) return;
    // The map gets its size only once the lock has succeeded; a failed lock must not leave a map
    // full of zeros, which would make the steady glyphs invisible.
    luminance_.resize(static_cast<std::size_t>(luminance_side) * luminance_side);
    for (std::uint32_t y = 0; y < luminance_side; ++y) {
        // The pitch is in bytes and may be larger than 256 * 4, so the row address is worked out
        // in bytes before the cast to pixels.
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::byte*>(locked.bits) +
                                                                 static_cast<std::ptrdiff_t>(y) * locked.pitch);
        for (std::uint32_t x = 0; x < luminance_side; ++x) {
            const std::uint32_t c = row[x];
            // The three weights add up to 1, so dividing by 255 gives 0..1. Pure green,
            // 0x0000FF00, gives 0.587.
            luminance_[y * luminance_side + x] = (0.299f * static_cast<float>((c >> 16) & 0xFF) +
                                                  0.587f * static_cast<float>((c >> 8) & 0xFF) + 0.114f * static_cast<float>(c & 0xFF)) /
                                                 255.0f;
        }
    }
    (void)small->unlock_rect(0);
}

float DS_MatrixCodeLight::luminance(std::uint32_t x, std::uint32_t y) const
{
    if (luminance_.empty()) return 1.0f;
    // Coordinates past the edge read the last row or column: x = 300 is taken as 255.
    return luminance_[std::min(y, luminance_side - 1) * luminance_side + std::min(x, luminance_side - 1)];
}

void DS_MatrixCodeLight::recreate_rain()
{
    const std::uint32_t pw = quad_.picture.width, ph = quad_.picture.height;
    layers::MatrixRainSettings s;
    // The size is a divisor below, so it must not be 0.
    s.cell_size = std::max(glyph_size.value(), 1u);
    s.density = std::clamp(density.value(), 1u, 100u);
    s.glow_count = glow_count.value();
    s.changes = changes.value();
    s.drop_mode = drop_mode.value();
    s.glyph_count = glyph_count_;
    // The extra column and row cover the part of a cell left at the right and bottom edges, and
    // give an empty picture a 1 x 1 grid. 800 x 600 at size 16 gives 51 x 38 = 1938 cells. The
    // product is 64 bits wide so that it cannot wrap before it is compared with max_cells.
    const auto cells = [&](std::uint32_t size) { return static_cast<std::uint64_t>(pw / size + 1) * (ph / size + 1); };
    if (cells(s.cell_size) > max_cells) {
        // The loop ends because growing cells bring the count down towards 1. For 1024 x 768 at
        // size 1 there are 788225 cells, at size 2 197505, and at size 3 342 x 257 = 87894, which
        // fits.
        const std::uint32_t asked = s.cell_size;
        while (cells(s.cell_size) > max_cells) ++s.cell_size;
        layers::report_clamp("falling code", "glyph size " + std::to_string(asked) + " on a " + std::to_string(pw) + " x " +
                                                 std::to_string(ph) + " picture needs more than " + std::to_string(max_cells) +
                                                 " glyphs; using glyph size " + std::to_string(s.cell_size));
    }
    // Cells too many to glow are as good as all of them.
    s.glow_count = static_cast<std::uint32_t>(std::min<std::uint64_t>(s.glow_count, cells(s.cell_size) + 1));
    rain_ = layers::MatrixRain(pw / s.cell_size + 1, ph / s.cell_size + 1, s);
    batch_.reserve(rain_.columns() * rain_.rows());
    // The list is as long as the batch's capacity, so update() records no more glyphs than
    // draw_own_picture() can add.
    shown_.assign(batch_.capacity(), ShownGlyph{});
    // The recorded glyphs belong to the old grid, so nothing is shown until the next update().
    shown_count_ = 0;
    last_count_ = 0;
    gfx::Device* device = resources::current_device();
    // Before restore_device_objects() has run there are no buffers to make here; that method makes
    // them for the grid as it then stands.
    if (restored_ && device != nullptr) (void)batch_.create(*device);
}

void DS_MatrixCodeLight::rain_settings_changed() { recreate_rain(); }

void DS_MatrixCodeLight::settings_changed()
{
    // The base preparation may replace the picture, so the size is applied again and everything
    // derived from the picture is rebuilt after it.
    DS_2D_Light::prepare_after_loading();
    set_size(width(), height());
    load_glyphs();
    build_luminance_map();
    recreate_rain();
}

void DS_MatrixCodeLight::restore_device_objects()
{
    DS_2D_Light::restore_device_objects();
    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    // The flag is set before the buffers are made, so after a failure the next recreate_rain()
    // tries again.
    restored_ = true;
    device->set_texture_stage_state(0, gfx::TextureStageState::ColorOp, op(gfx::TextureOp::Modulate));
    device->set_texture_stage_state(0, gfx::TextureStageState::AlphaOp, op(gfx::TextureOp::Modulate));
    if (!batch_.create(*device)) layers::report_clamp("falling code", "the glyph buffers could not be made; no glyphs are drawn");
}

void DS_MatrixCodeLight::release_shown_objects()
{
    DS_2D_Light::release_shown_objects();
    // The luminance map stays: it takes a tenth of a second to make from the picture.
    batch_.release();
    // While this is false, a changed setting rebuilds the rain without making device buffers.
    restored_ = false;
}

void DS_MatrixCodeLight::set_picture_position(std::int32_t mode)
{
    DS_2D_Light::set_picture_position(mode);
    // The grid is measured again from quad_.picture, which also restarts the rain.
    recreate_rain();
}

void DS_MatrixCodeLight::draw_textured_screen_quad(const stage::TexturedScreenQuad& quad)
{
    DS_2D_Light::draw_textured_screen_quad(quad);
    // Whatever the base drawing left in the stage, alpha goes back to texture alpha times the
    // other argument.
    if (gfx::Device* device = resources::current_device())
        device->set_texture_stage_state(0, gfx::TextureStageState::AlphaOp, op(gfx::TextureOp::Modulate));
}

// Packs the glyph's opacity into the top byte over colour 2 for class 2 and colour 1 for the
// others. At full brightness without a map, a class 0 glyph gets 0.5 * 255 = 127.
gfx::Color DS_MatrixCodeLight::tint(int brightness_class, std::uint32_t column, std::uint32_t row) const
{
    float a = brightness.output();
    if (brightness_class == 0) a *= 0.5f;
    // With a map, classes 0 and 1 take their opacity from the picture under the cell; class 2
    // keeps the full brightness. Column 10 of 51 reads map column 10 * 256 / 51 = 50.
    if (!luminance_.empty() && brightness_class != 2)
        a = brightness.output() * luminance(column * luminance_side / rain_.columns(), row * luminance_side / rain_.rows());
    // The clamp keeps the value within eight bits, so the shift cannot lose anything and a
    // negative opacity becomes 0.
    const auto alpha = static_cast<std::uint32_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f);
    return (alpha << 24) | rgb_of(brightness_class == 2 ? colour_2 : colour_1);
}

void DS_MatrixCodeLight::update(float time)
{
    DS_2D_Light::update(time);
    // The argument tells the rain whether the last sweep counted as many glyph cells as the batch
    // holds; after a rebuild the count is 0.
    rain_.step(last_count_ >= batch_.capacity());
    shown_count_ = 0;
    last_count_ =
        rain_.sweep(static_cast<std::uint32_t>(shown_.size()), [this](std::uint32_t c, std::uint32_t r, std::uint32_t glyph, int cls) {
            // There is no bounds check here: the limit passed to sweep() has to keep the number of
            // calls within shown_.
            shown_[shown_count_++] = {c, r, static_cast<std::uint8_t>(glyph), static_cast<std::uint8_t>(cls)};
        });
}

void DS_MatrixCodeLight::draw_own_picture()
{
    // Cells are laid out in picture pixels; the view's picture position places them on the
    // target, and the quads go out in target pixels. The camera is left out: the picture may
    // pan and zoom behind the rain, but the glyphs fall on a grid that stays put.
    batch_.clear();
    const core::Matrix m = scene::shared_view().world_without_camera(core::Matrix::identity());
    const float size = static_cast<float>(rain_.settings().cell_size);
    // Only the scale and the translation of the matrix are used, so the quads stay parallel to the
    // screen's axes.
    const float hx = 0.5f * size * m.m[0][0], hy = 0.5f * size * m.m[1][1];
    const float band = 1.0f / static_cast<float>(glyph_count_);
    for (std::uint32_t i = 0; i < shown_count_; ++i) {
        const ShownGlyph& g = shown_[i];
        // The position is the cell's centre; the half pixel lines texels up with Direct3D 9 pixel
        // centres. With size 16, scale 1 and no translation, column 3 has its centre at 55.5 and
        // runs from 47.5 to 63.5.
        const float x = (static_cast<float>(g.column) + 0.5f) * size * m.m[0][0] + m.m[3][0] - 0.5f;
        const float y = (static_cast<float>(g.row) + 0.5f) * size * m.m[1][1] + m.m[3][1] - 0.5f;
        // Glyph numbers count from 1: of 34 glyphs, number 1 takes v from 0 to 1/34.
        const float v0 = static_cast<float>(g.glyph - 1) * band, v1 = static_cast<float>(g.glyph) * band;
        const gfx::Color colour = tint(g.brightness, g.column, g.row);
        batch_.add({{{x - hx, y - hy, 0, 1, colour, 0, v0},
                     {x + hx, y - hy, 0, 1, colour, 1, v0},
                     {x - hx, y + hy, 0, 1, colour, 0, v1},
                     {x + hx, y + hy, 0, 1, colour, 1, v1}}});
    }

    gfx::Device* device = resources::current_device();
    if (device == nullptr) return;
    // The background goes down before the batch, as the glyphs are blended over it.
    if (background_mode.value() == 0) {
        DS_2D_Light::draw_own_picture();
    } else if (background_mode.value() == 1) {
        (void)device->clear(gfx::clear::target, 0x00000000, 1.0f, 0);
    }
    using gfx::TextureStageState;
    // Set after the background, whose drawing may change the stage. Texture times vertex colour
    // gives each glyph the strip's shape with the colour and opacity from tint().
    device->set_texture_stage_state(0, TextureStageState::ColorOp, op(gfx::TextureOp::Modulate));
    device->set_texture_stage_state(0, TextureStageState::ColorArg1, gfx::ta::texture);
    device->set_texture_stage_state(0, TextureStageState::ColorArg2, gfx::ta::diffuse);
    device->set_texture_stage_state(0, TextureStageState::AlphaOp, op(gfx::TextureOp::Modulate));
    device->set_texture_stage_state(0, TextureStageState::AlphaArg1, gfx::ta::texture);
    device->set_texture_stage_state(0, TextureStageState::AlphaArg2, gfx::ta::diffuse);
    device->set_render_state(gfx::RenderState::AlphaBlendEnable, 1);
    batch_.draw(*device, glyph_texture_.get());
    device->set_render_state(gfx::RenderState::AlphaBlendEnable, 0);
}
