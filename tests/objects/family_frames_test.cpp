// Sprite families on headless frames: rain inside its rectangle only, and every family giving
// the same frames when the same document plays twice.
#include <gtest/gtest.h>

#include <limits>

#include "frame_fixture.h"
#include "objects/ds_bird_constructor.h"
#include "objects/ds_discharge_constructor.h"
#include "objects/ds_flower_constructor.h"
#include "objects/ds_fog_constructor.h"
#include "objects/ds_ghost_constructor.h"
#include "objects/ds_god_ray_constructor.h"
#include "objects/ds_grass_constructor.h"
#include "objects/ds_lighting_constructor.h"
#include "objects/ds_rain_constructor.h"
#include "objects/ds_sparkle_constructor.h"
#include "objects/ds_stat_obj_constructor.h"
#include "core/crt_random.h"

namespace {

using objects_test::kHeight;
using objects_test::kWidth;
using objects_test::solid;

// Plays whole sprite families on a 64 x 48 grey scene and judges them by the pixels that are no
// longer grey. Each test fills in one or more descriptions, points their main image at the same
// small white picture, and passes descriptions and picture to render or render_times, which build
// a new stage and play it to the times asked for. Randomness comes from one shared sequence, so a
// test that compares two runs has to seed it before each of them.
class FamilyFrames : public objects_test::FrameTest {
protected:
    // Has to be declared before white, whose initialiser reads it: members are initialised in the
    // order of their declaration.
    const params::FileKey white_key{u"white.bmp", 1};
    // Plain white, so whatever a sprite covers stands out from the grey whichever part of the
    // picture lands there.
    const scene_test::NamedPicture white{white_key, solid(4, 4, 0xFFFFFF), {}, {}};
};

TEST_F(FamilyFrames, RainDropsArePresentInsideTheirRectangleAndAbsentOutside)
{
    auto rain = std::make_shared<DS_RainConstructor>();
    rain->main_image.store_without_notify(white_key);
    rain->count.set_value(60);
    rain->size.set_value(4);
    rain->size_factor_min = 1;
    rain->left = 0.25f;  // x 16 to 48
    rain->right = 0.75f;
    rain->top = 0.25f;  // y 12 to 36
    rain->bottom = 0.75f;
    for (const double t : {0.0, 0.4, 1.3}) {
        const gfx::PixelImage frame = render({rain}, {white}, t);
        int inside = 0, outside = 0;
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                // The grey picture fills the frame pixel for pixel, so an untouched pixel is
                // exactly this grey and needs no tolerance. rgb sets the alpha first, which keeps
                // the back buffer's own alpha out of the comparison.
                if (objects_test::rgb(frame.at(x, y)) == 0xFF404040u) continue;
                // A drop may reach over an edge by its own size before it bounces back.
                const bool near_inside = x >= 12 && x < 52 && y >= 8 && y < 40;
                // The rectangle is x 16 to 48, y 12 to 36; with the drop size of 4 added on each
                // side it becomes 12 to 52 and 8 to 40. The conditional picks which of the two
                // counters goes up.
                ++(near_inside ? inside : outside);
            }
        }
        EXPECT_GT(inside, 20) << "at " << t << " s";
        EXPECT_EQ(outside, 0) << "at " << t << " s";
    }
}

// The non-grey pixels of `frame`, as a mask.
std::vector<bool> drawn(const gfx::PixelImage& frame)
{
    // Stored row by row: pixel (x, y) is at y * kWidth + x, and the tests index the mask the same
    // way.
    std::vector<bool> mask(kWidth * kHeight);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        for (std::uint32_t x = 0; x < kWidth; ++x) mask[y * kWidth + x] = objects_test::rgb(frame.at(x, y)) != 0xFF404040u;
    }
    return mask;
}

TEST_F(FamilyFrames, AnUprightGodRaySpansTheSceneHeight)
{
    auto rays = std::make_shared<DS_GodRayConstructor>();
    rays->main_image.store_without_notify(white_key);
    rays->slant.set_value(90);
    rays->size.set_value(6);
    // A rectangle without width starts the ray at x = 0.5 * 64 = 32. At 10 pixels a second it is
    // at most 25 pixels away after 2.5 s, between 7 and 57, so its full width of 6 is still on the
    // frame.
    rays->left = rays->right = 0.5f;  // x 32
    rays->alpha_factor_min = 0.9f;    // bright enough to see in every frame
    rays->transparency.set_value(0);
    for (const double t : {0.0, 2.5}) {
        const auto mask = drawn(render({rays}, {white}, t));
        // It drifts up to 10 pixels a second: look for it across each row.
        for (const std::uint32_t y : {0u, kHeight / 2, kHeight - 1}) {
            int lit = 0;
            for (std::uint32_t x = 0; x < kWidth; ++x) lit += mask[y * kWidth + x] ? 1 : 0;
            // The ray is 6 pixels wide; one pixel either way allows for edges that fall between
            // pixel centres. Testing the first, middle and last row shows that it reaches both
            // borders of the scene.
            EXPECT_GE(lit, 5) << "row " << y << " at " << t << " s";
            EXPECT_LE(lit, 7) << "no wider than its size: row " << y << " at " << t << " s";
        }
    }
}

TEST_F(FamilyFrames, GrassBladesStandOnTheRectanglesBottomEdge)
{
    auto grass = std::make_shared<DS_GrassConstructor>();
    grass->main_image.store_without_notify(white_key);
    grass->count.set_value(30);
    grass->size.set_value(12);  // blades 12 x 12 (a square picture)
    grass->sway = 15;
    // 0.75 * 48 = 36, so row 35 is the last one above the edge. Blades 12 high fill rows 24 to 35,
    // and the lower limit of 23 leaves one row to spare.
    grass->bottom = 0.75f;  // y 36
    for (const double t : {0.0, 1.7}) {
        const auto mask = drawn(render({grass}, {white}, t));
        int foot = 0;
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                if (!mask[y * kWidth + x]) continue;
                EXPECT_LT(y, 36u) << "below the edge at " << x << ", " << y;
                EXPECT_GE(y, 36u - 13) << "floating above the edge at " << x << ", " << y;
                // Counts the lit pixels of the lowest grass row; a blade whose foot lifted off
                // while swaying would be missing here.
                foot += y == 35;
            }
        }
        EXPECT_GT(foot, 20) << "the row on the edge is grass at " << t << " s";
    }
}

TEST_F(FamilyFrames, TheSameDocumentGivesTheSameFramesTwice)
{
    std::vector<std::shared_ptr<DS_ABObj_Constructor>> objects;
    auto rain = std::make_shared<DS_RainConstructor>();
    auto flow = std::make_shared<DS_FlowConstructor>();
    flow->speed = 30;
    flow->direction.set_value(30);
    flow->turbulence.set_value(3);
    flow->turbulence_rate.set_value(8);
    auto fog = std::make_shared<DS_FogConstructor>();
    fog->fade_speed = 0.7f;
    auto lightning = std::make_shared<DS_LightingConstructor>();
    auto flower = std::make_shared<DS_FlowerConstructor>();
    flower->sway = 10;
    auto discharge = std::make_shared<DS_DischargeConstructor>();
    discharge->animated = true;
    discharge->frame_count = 3;
    discharge->frame_rate = 20;
    auto fish = std::make_shared<DS_FishConstructor>();
    auto birds = std::make_shared<DS_BirdConstructor>();
    auto ghosts = std::make_shared<DS_GhostConstructor>();
    auto rays = std::make_shared<DS_GodRayConstructor>();
    auto sparkles = std::make_shared<DS_SparkleConstructor>();
    auto grass = std::make_shared<DS_GrassConstructor>();
    grass->sway = 20;
    for (const std::shared_ptr<DS_ParticleSystemCtrl>& d : std::initializer_list<std::shared_ptr<DS_ParticleSystemCtrl>>{
             rain, flow, fog, lightning, flower, discharge, fish, birds, ghosts, rays, sparkles, grass}) {
        d->main_image.store_without_notify(white_key);
        // The flower and the discharge are shown once, the other families as twelve sprites each.
        d->count.set_value(d == flower || d == discharge ? 1 : 12);
        d->size.set_value(6);
        d->size_factor_min = 0.5f;
        // Gives a fade to the families that have none, so that their brightness changes too, and
        // keeps a speed already set, such as the fog's 0.7.
        d->fade_speed = d->fade_speed == 0 ? 0.4f : d->fade_speed;
        objects.push_back(d);
    }
    std::vector<gfx::PixelImage> runs[2];
    for (auto& run : runs) {
        // The sequence is shared by the whole process and the first run moves it on; without a new
        // seed the second run would start from other numbers. Both runs play the same description
        // objects, so nothing that playing leaves behind in them may alter a frame.
        core::crt_srand(1);  // as a fresh process starts
        run = render_times(objects, {white}, {0.0, 0.5, 1.7, 3.0});
    }
    for (std::size_t i = 0; i < runs[0].size(); ++i) EXPECT_EQ(runs[0][i].pixels, runs[1][i].pixels) << "frame " << i;
    // Guards against a still picture, which would pass the comparison above: the frames at 0.5 s
    // and 3 s must differ.
    EXPECT_NE(runs[0][1].pixels, runs[0][3].pixels) << "the sprites move";
}

TEST_F(FamilyFrames, HostileSettingsPlayWithoutFault)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), huge = 1e30f;
    std::vector<std::shared_ptr<DS_ABObj_Constructor>> objects;
    // The order matters: the casts further down pick families by their index in this array.
    const std::shared_ptr<DS_ParticleSystemCtrl> all[] = {
        std::make_shared<DS_RainConstructor>(),     std::make_shared<DS_FlowConstructor>(),   std::make_shared<DS_FogConstructor>(),
        std::make_shared<DS_LightingConstructor>(), std::make_shared<DS_FlowerConstructor>(), std::make_shared<DS_DischargeConstructor>(),
        std::make_shared<DS_StatObjConstructor>(),  std::make_shared<DS_FishConstructor>(),   std::make_shared<DS_BirdConstructor>(),
        std::make_shared<DS_GhostConstructor>(),    std::make_shared<DS_GodRayConstructor>(), std::make_shared<DS_SparkleConstructor>(),
        std::make_shared<DS_GrassConstructor>()};
    for (const auto& d : all) {
        d->main_image.store_without_notify(white_key);
        // Fits in 32 unsigned bits but is above 2147483647, so it would turn negative in a signed
        // int.
        d->count.set_value(4000000000u);
        d->size.set_value(4000000000u);
        // Comparisons with NaN are false, so a limit written as a plain less-than test may let it
        // through.
        d->size_factor_min = nan;
        d->size_factor_max = huge;
        d->fade_speed = huge;
        d->alpha_factor_min = nan;
        d->left = -huge;
        d->right = huge;
        d->top = nan;
        d->animated = true;
        // No frames at all, with a negative rate, while animated is on: a remainder or division by
        // the frame count would have zero as its divisor.
        d->frame_count = 0;
        d->frame_rate = -1;
        d->speed.set_value(4000000000u);
        objects.push_back(d);
    }
    // static_cast checks nothing at run time, so each index must match its class: 1 flow, 2 fog, 4
    // flower, 7 fish, 8 bird, 10 god ray, 12 grass. After inserting a family in the array,
    // renumber these lines.
    static_cast<DS_FlowConstructor&>(*all[1]).speed = nan;
    static_cast<DS_FogConstructor&>(*all[2]).drift_x = huge;
    static_cast<DS_FlowerConstructor&>(*all[4]).sway = nan;
    static_cast<DS_FishConstructor&>(*all[7]).swim_x = huge;
    static_cast<DS_BirdConstructor&>(*all[8]).swim_y = nan;
    // 90 is upright, so at 180 the ray lies flat and no length makes it span the scene's height.
    static_cast<DS_GodRayConstructor&>(*all[10]).slant.set_value(180);
    static_cast<DS_GrassConstructor&>(*all[12]).sway = 90;
    const auto frames = render_times(objects, {white}, {0.0, 0.1});
    // Passing means that both frames come back; what they show is left open.
    EXPECT_EQ(frames.size(), 2u);
}

}  // namespace
