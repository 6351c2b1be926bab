// The slide show's cycle: slide changes, fades, and what a frame shows.
#include <gtest/gtest.h>

#include <utility>

#include "resources/current.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"
#include "scene_fixture.h"

namespace {

using scene_test::SlideSpec;

// A slide show read from a document, played without a device (timing only).
scene::SceneDocument timing_show(const std::vector<SlideSpec>& slides)
{
    // This scope ends on return while the document is still to be played, so each timing test
    // opens one of its own.
    const resources::CurrentScope none(nullptr, nullptr);
    scene::SceneDocument doc = scene::load_scene_document(scene_test::make_document(slides));
    doc.show->prepare_after_loading();
    return doc;
}

TEST(SlideShow, TwoSlidesFadeAtTheirEdgesAndLoop)
{
    // Declared before the document, so the document is destroyed while this scope is still open.
    const resources::CurrentScope none(nullptr, nullptr);
    auto doc = timing_show({SlideSpec{}, SlideSpec{}});
    DS_SlideShow_Light& show = *doc.show;
    struct Step {
        float t;
        int slide;
        float fade;
    };
    // Fade-in 1, display 10, fade-out 1. The first slide starts fully visible (start -1).
    const Step steps[] = {{0.0f, 0, 0.0f},   {5.0f, 0, 0.0f},   {10.5f, 0, 0.5f},  {10.9f, 0, 0.9f}, {11.05f, 1, 1.0f},
                          {11.55f, 1, 0.5f}, {12.05f, 1, 0.0f}, {22.55f, 1, 0.5f}, {23.1f, 0, 1.0f}, {24.1f, 0, 0.0f}};
    // The times must rise, since each advance builds on the state the one before left. Counted
    // from -1, slide 0 fades out from 10 and ends at 11, so 11.05 changes to slide 1. That slide
    // fades out from 22.05 and ends at 23.05, which makes 23.1 the next change.
    for (const Step& s : steps) {
        show.advance(s.t);
        EXPECT_EQ(show.current_index(), s.slide) << "at " << s.t;
        EXPECT_NEAR(show.fade(), s.fade, 1e-4) << "at " << s.t;
    }
    EXPECT_FLOAT_EQ(show.slide_start(), 23.1f) << "the cycle is measured from the frame of the change";
}

TEST(SlideShow, ZeroLengthFadesChangeSlidesWithoutFading)
{
    const resources::CurrentScope none(nullptr, nullptr);
    // The numbers are fade-in 0, display 3 and fade-out 0. Slide 1 starts at 3.05 and lasts until
    // 6.05, so 6.1 is the first time in the list that lies past its end.
    auto doc = timing_show({SlideSpec{{}, 0, 3, 0}, SlideSpec{{}, 0, 3, 0}});
    DS_SlideShow_Light& show = *doc.show;
    for (float t : {0.0f, 1.0f, 2.9f, 3.05f, 4.0f, 6.1f}) {
        show.advance(t);
        EXPECT_EQ(show.fade(), 0.0f) << "at " << t;
    }
    EXPECT_EQ(show.current_index(), 0) << "slide 0, then 1 at 3.05, then 0 again at 6.1";
}

TEST(SlideShow, ASingleSlideIsShownForeverWithoutFading)
{
    const resources::CurrentScope none(nullptr, nullptr);
    auto doc = timing_show({SlideSpec{}});
    // With a second slide, the first would be gone by 11.5, because its 12 s cycle counts from -1.
    // Here neither the index nor the fade may move.
    for (float t : {0.0f, 11.5f, 12.5f, 100.0f, 1000.0f}) {
        doc.show->advance(t);
        EXPECT_EQ(doc.show->current_index(), 0);
        EXPECT_EQ(doc.show->fade(), 0.0f);
    }
}

TEST(SlideShow, AnEmptyShowDoesNothing)
{
    const resources::CurrentScope none(nullptr, nullptr);
    // With no slides the index is -1, and both advance and draw must cope with that while the
    // current device is null.
    auto doc = timing_show({});
    doc.show->advance(1.0f);
    doc.show->draw();
    EXPECT_EQ(doc.show->current_index(), -1);
    EXPECT_TRUE(doc.show->sound_files().empty());
}

// The colour of a pixel, as opaque (the back buffer's alpha takes the blends too).
gfx::Color rgb(const gfx::PixelImage& image, std::uint32_t x, std::uint32_t y) { return image.at(x, y) | 0xFF000000u; }

TEST(SlideShow, FadeDarkensTheFrame)
{
    scene_test::Stage stage(64, 48);
    const auto red = scene_test::bmp_picture(64, 48, [](auto, auto) { return 0xFF0000u; });
    const auto blue = scene_test::bmp_picture(64, 48, [](auto, auto) { return 0x0000FFu; });
    stage.load(scene_test::make_document({{red}, {blue}}), 1);
    stage.play_to(5.0);
    EXPECT_PRED3(test_support::color_near, rgb(stage.frame(), 32, 24), 0xFFFF0000u, 4);
    stage.play_to(10.5);  // fade 0.5: alpha 127 of black over the picture
    EXPECT_PRED3(test_support::color_near, rgb(stage.frame(), 32, 24), 0xFF800000u, 4);
    // The change's own frame (the first after 11 s) is fully faded: black everywhere, the
    // slide's draws only rehearsed under the black, so that the next frame, the first to show
    // the slide, makes nothing the driver needs (every program is let go of first, as for a
    // slide whose kind no slide just before it had).
    stage.play_to(11.0);
    const std::uint64_t draws = stage.device().stats().draws;
    EXPECT_GT(stage.device().release_programs_unused_since(draws), 0u);
    stage.play_to(11.0 + 1.0 / 30.0);
    EXPECT_EQ(stage.record().show()->current_index(), 1);
    EXPECT_GT(stage.device().stats().draws, draws);
    const gfx::PixelImage change = stage.frame();
    for (const auto [x, y] : {std::pair{0u, 0u}, std::pair{32u, 24u}, std::pair{63u, 47u}, std::pair{0u, 47u}})
        EXPECT_EQ(rgb(change, x, y), 0xFF000000u);
    const std::uint64_t built = stage.device().stats().programs_built;
    stage.play_to(11.0 + 2.0 / 30.0);
    EXPECT_EQ(stage.device().stats().programs_built, built);
    // The second slide began with the first frame after 11 s (11 1/30 s): at 11.5 its fade is
    // 1 - 0.4667, alpha 136, so 119 of its blue shows.
    stage.play_to(11.5);
    EXPECT_PRED3(test_support::color_near, rgb(stage.frame(), 32, 24), 0xFF000077u, 4);
    stage.play_to(13.0);
    EXPECT_PRED3(test_support::color_near, rgb(stage.frame(), 32, 24), 0xFF0000FFu, 4);
}

TEST(SlideShow, MissingPictureShowsBlack)
{
    scene_test::Stage stage(32, 32);
    stage.load(scene_test::make_document({SlideSpec{}}), 2);
    // The first slide starts fully visible, so at 1 s the black comes from the missing picture and
    // not from a fade.
    stage.play_to(1.0);
    EXPECT_PIXEL_NEAR(stage.frame(), 16, 16, 0xFF000000u, 0);
}

TEST(SlideShow, TwoUnitsPlayIndependentCopiesOnOneClock)
{
    const auto picture = scene_test::bmp_picture(64, 48, [](auto x, auto) { return x < 32 ? 0x00FF00u : 0xFF00FFu; });
    // With fades of 1 and a display of 2, the first slide ends at 3 s and the second starts one
    // frame later.
    const auto document = scene_test::make_document({{picture, 1, 2, 1}, {picture, 1, 2, 1}});
    scene_test::Stage a(64, 48), b(96, 72);
    a.load(document, 2);
    b.load(document, 2);
    EXPECT_NE(a.record().resources(), b.record().resources());
    const auto& pa = a.record().show()->slides()[0]->layer->full_screen_quad().picture.texture;
    const auto& pb = b.record().show()->slides()[0]->layer->full_screen_quad().picture.texture;
    // A single missing texture would also make the two pointers differ, so both must exist before
    // they are compared.
    ASSERT_TRUE(pa && pb);
    EXPECT_NE(pa, pb) << "each unit's textures live on its own device";
    // The stages take turns on purpose, so state leaking from one to the other would show. Both
    // get the same series of times, which is why the fades can be compared exactly.
    for (double t : {0.0, 3.0, 4.2, 8.5}) {
        a.play_to(t);
        b.play_to(t);
        EXPECT_EQ(a.record().show()->current_index(), b.record().show()->current_index()) << "at " << t;
        EXPECT_EQ(a.record().show()->fade(), b.record().show()->fade()) << "at " << t;
    }
    // At 8.5 s the show is back on slide 0 with its fade-in over, so the colours are at full
    // strength. Both stages are 4:3 like the picture, so x = 10 of 64 falls in the green half and
    // x = 85 of 96 in the magenta half.
    EXPECT_PIXEL_NEAR(a.frame(), 10, 24, 0xFF00FF00u, 4);
    EXPECT_PIXEL_NEAR(b.frame(), 85, 36, 0xFFFF00FFu, 4);
}

}  // namespace
