// Pictures hold their pixels while their slide is prepared or shown, and come back complete.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "gfx/texture.h"
#include "layers/ds_glass_ball_light.h"
#include "layers/ds_water_ring_light.h"
#include "layers/layer_fixture.h"
#include "objects/ds_discharge_fx_constructor.h"
#include "objects/ds_glowing_obj.h"
#include "scene/ds_slide_show_light.h"
#include "scene_fixture.h"
#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "resources/picture_loader.h"
#include "resources/picture_residency.h"

namespace {

using resources::PictureResidency;

// Sets the alpha byte to opaque, so that a comparison with a 0xFFrrggbb colour depends on red,
// green and blue alone.
gfx::Color rgb(const gfx::PixelImage& image, std::uint32_t x, std::uint32_t y) { return image.at(x, y) | 0xFF000000u; }

// Returns a reference to the layer's own pointer, so asking adds no owner and each call sees the
// texture the slide has at that moment.
const std::shared_ptr<gfx::Texture>& slide_picture(app::SceneRecord& record, std::size_t slide)
{
    return record.show()->slides()[slide]->layer->full_screen_quad().picture.texture;
}

// Plays three one-colour slides for more than a full round and checks which textures hold pixels.
// Three is the smallest number at which the slide before and the slide after the shown one differ,
// so one can be required empty while the other is required ready.
TEST(PictureResidencyInTheShow, OnlyTheShownAndTheNextSlidesPicturesHoldTheirPixels)
{
    scene_test::Stage stage(64, 48);
    const std::uint32_t colours[] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    std::vector<scene_test::SlideSpec> slides;
    for (std::uint32_t c : colours) slides.push_back({scene_test::bmp_picture(64, 48, [c](auto, auto) { return c; })});
    stage.load(scene_test::make_document(slides), 1);
    app::SceneRecord& record = stage.record();
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(slide_picture(record, i)) << "every picture is made at load";
    // Checked before any frame is played: loading alone fills the first slide's texture and leaves
    // the other two as textures without pixels.
    EXPECT_TRUE(slide_picture(record, 0)->has_contents());
    EXPECT_FALSE(slide_picture(record, 1)->has_contents());
    EXPECT_FALSE(slide_picture(record, 2)->has_contents());

    // Slide 0 starts faded in and shows to 11 s, slide 1 from 11 to 23 s, slide 2 to 35 s, then
    // slide 0 again.
    struct Step {
        double time;
        std::size_t shown;
        gfx::Color colour;
    };
    for (const Step& step :
         {Step{5.0, 0, 0xFFFF0000u}, Step{17.0, 1, 0xFF00FF00u}, Step{29.0, 2, 0xFF0000FFu}, Step{41.0, 0, 0xFFFF0000u}}) {
        SCOPED_TRACE(step.time);
        // Just after a change the worker has not been asked for the next slide yet: its
        // decoding would slow the frames around the change.
        if (step.time > 12.0) {
            // Stops 0.2 s after the change: 17.0 - 5.8 = 11.2 s, and slide 1 took over at 11 s.
            // The first step, at 5 s, has no change before it and skips this.
            stage.play_to(step.time - 5.8);
            ASSERT_EQ(record.show()->current_index(), static_cast<int>(step.shown));
            EXPECT_FALSE(slide_picture(record, (step.shown + 1) % 3)->has_contents()) << "the next slide waits until this one settles";
        }
        stage.play_to(step.time);
        EXPECT_EQ(record.show()->current_index(), static_cast<int>(step.shown));
        EXPECT_PRED3(test_support::color_near, rgb(stage.frame(), 32, 24), step.colour, 2) << "a slide shown again is complete";
        // Adding 2 modulo 3 steps back by one without going negative: slide 1 gives 0, and slide 0
        // gives 2. In the first step slide 2 has not been shown yet, so its texture is still empty
        // from the load.
        const std::size_t before = (step.shown + 2) % 3;
        EXPECT_TRUE(slide_picture(record, step.shown)->has_contents());
        EXPECT_FALSE(slide_picture(record, before)->has_contents()) << "the slide before let go of its picture";
        // The worker decodes the next slide's picture ahead and the frames put it up; five
        // seconds of frames is plenty.
        EXPECT_TRUE(slide_picture(record, (step.shown + 1) % 3)->has_contents()) << "the next slide is ready";
    }
}

// Looks at the first layer while it is shown and again when the second has taken over. The check
// at 1 s matters: it proves the first layer had targets, so finding none at 5 s means that they
// were given up.
TEST(PictureResidencyInTheShow, TheScreenTargetsGoToTheShownLayer)
{
    scene_test::Stage stage(64, 48);
    const auto picture = scene_test::bmp_picture(64, 48, [](auto, auto) { return 0x808080u; });
    stage.load(scene_test::make_document({{picture, 1, 2, 1}, {picture, 1, 2, 1}}), 1);
    DS_SlideShow_Light& show = *stage.record().show();
    stage.play_to(1.0);
    const DS_2D_Light& first = *show.slides()[0]->layer;
    const DS_2D_Light& second = *show.slides()[1]->layer;
    ASSERT_TRUE(first.target_pair().valid());
    stage.play_to(5.0);
    ASSERT_EQ(show.current_index(), 1);
    EXPECT_FALSE(first.target_pair().valid()) << "a slide not shown holds no screen-sized targets";
    EXPECT_TRUE(second.target_pair().valid());
    // The targets are as wide as the stage, 64 pixels, so the second layer has ones that fit the
    // screen and not merely some valid pair.
    EXPECT_EQ(second.target_pair().width(), 64u);
}

// Puts each special layer between two plain slides and follows its drawing resources through a
// whole round: absent after load, present when shown, gone afterwards, and made again the second
// time.
TEST(PictureResidencyInTheShow, WhatASlideMakesForDrawingIsHeldOnlyWhileItIsShown)
{
    // Each special layer, and what it makes for drawing that would otherwise outlive its slide.
    struct Kind {
        const char* name;
        std::function<std::shared_ptr<DS_2D_Light>()> make;
        // Tells whether the layer has its resource now. The water rings are judged by their mesh's
        // capacity and not its size, so a mesh that was emptied but kept its memory still counts
        // as held.
        std::function<bool(DS_2D_Light&)> holds;
    };
    const Kind kinds[] = {
        {"glass ball", [] { return std::make_shared<DS_GlassBallLight>(); },
         [](DS_2D_Light& l) { return dynamic_cast<DS_GlassBallLight&>(l).bump_map() != nullptr; }},
        {"water rings", [] { return std::make_shared<DS_WaterRingLight>(); },
         [](DS_2D_Light& l) { return dynamic_cast<DS_WaterRingLight&>(l).surface().mesh().capacity() != 0; }},
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        scene_test::Stage stage(64, 48);
        const auto picture = scene_test::bmp_picture(64, 48, [](auto, auto) { return 0x808080u; });
        const scene_test::SlideSpec plain{.picture = picture, .fade_in = 1, .display = 2, .fade_out = 1};
        scene_test::SlideSpec special = plain;
        // The discharge object brings glow targets of its own, so one run checks both what the
        // layer holds and what an object on the slide holds.
        special.objects = {std::make_shared<DS_DischargeFXConstructor>()};
        special.layer = kind.make();
        stage.load(scene_test::make_document({plain, special, plain}), 1);
        const DS_SlideContainer& slide = *stage.record().show()->slides()[1];
        ASSERT_EQ(slide.objects.size(), 1u);
        // A cast of a reference throws std::bad_cast if the object is of another class, so the
        // test cannot go on with a wrong one. The size check above makes index 0 valid.
        const auto& glow = dynamic_cast<const DS_GlowingObj&>(*slide.objects[0]);

        // Slides of 4 s: the special one shows from 4 to 8 s.
        struct Step {
            double time;
            bool shown;
        };
        // One round is 3 x 4 = 12 s, so 18 s is the same point of the special slide as 6 s, one
        // round later. The step at 0 s plays nothing and sees the state straight after the load.
        for (const Step& step : {Step{0.0, false}, Step{6.0, true}, Step{9.0, false}, Step{18.0, true}}) {
            SCOPED_TRACE(step.time);
            if (step.time > 0) stage.play_to(step.time);
            EXPECT_EQ(stage.record().show()->current_index() == 1, step.shown);
            EXPECT_EQ(kind.holds(*slide.layer), step.shown) << "the layer's own";
            EXPECT_EQ(glow.glow_target().valid(), step.shown) << "the glowing object's targets";
            if (step.shown) {
                // The picture is mid grey, 128, so a mean above 60 leaves room for what the
                // effects change but fails on a frame that stayed black.
                EXPECT_GT(layer_test::mean_luma(stage.frame(), 0, 0, 64, 48), 60.0) << "drawn complete when shown again";
            }
        }
    }
}

// The residency alone, on textures made from pictures as the manager makes them.
class Residency : public ::testing::Test {
protected:
    void SetUp() override
    {
        device_ = test_support::make_headless_device(16, 16);
        residency_ = std::make_unique<PictureResidency>(device_->caps());
        for (std::uint32_t c : {0x102030u, 0x405060u}) {
            // Adding x makes the eight columns differ slightly: the first picture's run from
            // 0x102030 to 0x102037.
            bytes_.push_back(scene_test::bmp_picture(8, 4, [c](auto x, auto) { return c + x; }));
            textures_.push_back(resources::load_picture(device_.get(), bytes_.back()).texture);
            ASSERT_TRUE(textures_.back());
            residency_->track(textures_.back(), bytes_.back());
        }
    }
    void TearDown() override
    {
        // The residency goes before the textures it tracks, and the textures before their device.
        // The encoded bytes stay until the fixture itself is destroyed, so they outlast the
        // residency.
        residency_.reset();
        textures_.clear();
        device_.reset();
    }
    // Takes the worker's results as the frames would, until it has none left.
    void upload_all()
    {
        // Sleeps only when there was nothing to take, which gives the worker time without
        // spinning. There is no time limit: the loop ends when decoding() turns false, which
        // covers pictures still going up as well as those being decoded.
        while (residency_->decoding()) {
            if (!residency_->upload_next()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Acts as a slide that asks for a texture while drawing: the use is charged to the slot set at
    // that moment, and no slot means outside any slide. The slot is cleared afterwards so that
    // later uses are not charged to it.
    void use(std::optional<PictureResidency::Slot> slot, std::size_t texture)
    {
        residency_->set_slot_in_use(slot);
        residency_->note_use(textures_[texture].get());
        residency_->set_slot_in_use(std::nullopt);
    }

    std::unique_ptr<gfx::Device> device_;
    // Growing the outer vector moves the inner ones but leaves their buffers in place, so adding a
    // picture does not shift the bytes of those tracked before.
    std::vector<std::vector<std::byte>> bytes_;
    std::vector<std::shared_ptr<gfx::Texture>> textures_;
    std::unique_ptr<PictureResidency> residency_;
};

TEST_F(Residency, APictureStaysWhileAnySlideUsingItIsHeld)
{
    EXPECT_FALSE(textures_[0]->has_contents()) << "made at load: decoded, not kept";
    residency_->hold(0);
    use(0, 0);
    use(0, 1);
    use(1, 1);  // slide 1 uses the second picture too
    EXPECT_TRUE(textures_[0]->has_contents());
    EXPECT_EQ(residency_->textures_with_contents(), 2u);
    // Slide 1 is held before slide 0 is released, so the second picture has a holder at every
    // moment and must keep its pixels.
    residency_->hold(1);
    residency_->release(0);
    EXPECT_FALSE(textures_[0]->has_contents());
    EXPECT_TRUE(textures_[1]->has_contents()) << "slide 1 is held and uses it";
    residency_->release(1);
    EXPECT_EQ(residency_->textures_with_contents(), 0u);
    EXPECT_EQ(residency_->bytes_with_contents(), 0u);
}

// A use without a slot has no release to end it. The later use by slide 3 must not turn the
// picture into one that goes when slide 3 does.
TEST_F(Residency, APictureHandedOutOutsideAnySlideIsNeverLetGo)
{
    use(std::nullopt, 0);
    EXPECT_TRUE(textures_[0]->has_contents());
    residency_->hold(3);
    use(3, 0);
    residency_->release(3);
    EXPECT_TRUE(textures_[0]->has_contents());
}

TEST_F(Residency, PrefetchedPicturesComeBackWithTheirPixels)
{
    residency_->hold(0);
    use(0, 0);
    gfx::LockedRect locked;
    ASSERT_EQ(textures_[0]->lock_rect(0, locked, nullptr, gfx::lock::read_only), platform::results::ok);
    // Copies the pixel's value, since the pointer is good only until the unlock. Comparing with
    // this value later needs no assumption about the texture's format.
    const auto first = *static_cast<const std::uint32_t*>(locked.bits);
    (void)textures_[0]->unlock_rect(0);
    residency_->release(0);

    // The prefetch is given just a slot; which picture to decode follows from the use noted for
    // slide 0 earlier.
    residency_->prefetch(0);
    upload_all();
    ASSERT_TRUE(textures_[0]->has_contents()) << "the worker decoded it and an upload put it back";
    ASSERT_EQ(textures_[0]->lock_rect(0, locked, nullptr, gfx::lock::read_only), platform::results::ok);
    EXPECT_EQ(*static_cast<const std::uint32_t*>(locked.bits), first);
    (void)textures_[0]->unlock_rect(0);
}

// The release comes before any result is taken. Draining the worker afterwards matters: without
// it, the texture could be empty merely because the decoding had not finished.
TEST_F(Residency, ASlideReleasedWhileItsPicturesAreDecodedDoesNotGetThem)
{
    use(1, 1);
    residency_->prefetch(1);
    residency_->release(1);
    upload_all();
    EXPECT_FALSE(textures_[1]->has_contents());
}

TEST_F(Residency, ALargePictureGoesUpOverSeveralFramesAndWholeWhenItsSlideIsHeld)
{
    // 2 MiB and its mip chain: more than a frame's share.
    bytes_.push_back(scene_test::bmp_picture(1024, 512, [](auto x, auto y) { return (x ^ y) & 0xFFu; }));
    textures_.push_back(resources::load_picture(device_.get(), bytes_.back()).texture);
    const std::shared_ptr<gfx::Texture> large = textures_.back();
    ASSERT_TRUE(large);
    residency_->track(large, bytes_.back());
    use(2, 0);
    // Slot 2 is not held yet, so these uses only note what the prefetch has to decode. Pixels put
    // up at this point would leave the loop below nothing to wait for.
    use(2, 2);
    residency_->prefetch(2);
    // The frames take the worker's pictures until the large one has begun to go up.
    while (!large->contents_pending() && !large->has_contents()) {
        // The loop also ends once the picture is complete, so one that went up in a single call
        // fails the pending check below instead of hanging the test.
        if (!residency_->upload_next()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(large->contents_pending()) << "one frame put up only a band of it";
    EXPECT_TRUE(residency_->decoding());
    // No upload is taken between the hold and the checks, so the hold itself must finish the
    // half-loaded picture and see to the slide's small one.
    residency_->hold(2);
    EXPECT_FALSE(large->contents_pending());
    EXPECT_TRUE(large->has_contents());
    EXPECT_TRUE(textures_[0]->has_contents());
}

}  // namespace
