// The layer camera: identity when disabled, eased random segments on its speed clock.
#include <gtest/gtest.h>

#include <cmath>

#include "core/math.h"
#include "core/crt_random.h"
#include "scene/dsm_camera.h"
#include "scene_fixture.h"

namespace {

TEST(Camera, DisabledOrInactiveGivesTheIdentityWhateverTheZoom)
{
    DSM_Camera camera;
    camera.zoom.set_value(300);
    camera.reset_activation();
    EXPECT_EQ(camera.update(3.0f, 1024, 768), core::Matrix::identity());
    // Enabled, but reset_activation() was never called, so this camera is not active and gives the
    // identity too.
    DSM_Camera inactive;
    inactive.enabled.set_value(1);
    EXPECT_EQ(inactive.update(3.0f, 1024, 768), core::Matrix::identity());
}

TEST(Camera, CentredZoomKeepsThePictureCentreInPlace)
{
    DSM_Camera camera;
    camera.enabled.set_value(1);
    camera.reset_activation();
    core::crt_srand(2);  // first draw 7 is odd: a move
    const core::Matrix c = camera.update(0.0f, 1000, 500);
    // At the start of a segment the pan is its start, 0: the centre stays put, zoom 1.2.
    const core::Vector3 centre = core::vec3_transform_coord({500, 250, 0}, c);
    EXPECT_NEAR(centre.x, 500, 1e-3);
    EXPECT_NEAR(centre.y, 250, 1e-3);
    EXPECT_NEAR(c.m[0][0], 1.2f, 1e-6);
}

TEST(Camera, SegmentsLastFiveToSevenCameraSecondsAndRestsHalfASecond)
{
    DSM_Camera camera;
    camera.enabled.set_value(1);
    camera.speed.set_value(100);  // output 2.0: the camera clock runs twice as fast
    camera.reset_activation();
    core::crt_srand(12345);
    int moves = 0, rests = 0;
    float t = 0;
    // The camera clock starts at 0 and runs forward, so -1 matches no segment and the first one is
    // counted.
    float segment = -1;
    for (int frame = 0; frame < 3000; ++frame, t += 1.0f / 30) {
        camera.update(t, 800, 600);
        // A segment spans many frames and counts once, when its start changes. Even the shortest
        // move, 5 camera seconds, is 2.5 s of show time at this speed, or 75 frames.
        if (camera.segment_start == segment) continue;
        segment = camera.segment_start;
        const float length = camera.segment_end - camera.segment_start;
        // The length tells the two kinds apart; the tolerance absorbs the rounding from
        // subtracting clock values.
        if (std::fabs(length - 0.5f) < 1e-3f) {
            ++rests;
            // A rest holds the pan where it is.
            EXPECT_EQ(camera.pan_end_x, camera.pan_start_x);
        } else {
            ++moves;
            EXPECT_GE(length, 5.0f);
            EXPECT_LE(length, 7.0f);
            EXPECT_GE(camera.pan_end_x, -1.0f);
            EXPECT_LE(camera.pan_end_x, 1.0f);
        }
    }
    EXPECT_GT(moves, 3);
    EXPECT_GT(rests, 3);
    // The loop adds one more step to t after the last update, so that step is taken off again.
    EXPECT_NEAR(camera.speed.phase(), 2.0f * (t - 1.0f / 30), 0.01f) << "100 s of show time is 200 s of camera time";
}

TEST(Camera, AJumpOfTheShowClockMovesItByAtMostOneClampedStep)
{
    DSM_Camera camera;
    camera.enabled.set_value(1);
    camera.reset_activation();
    camera.update(1.0f, 800, 600);
    const float before = camera.speed.phase();
    // The show clock jumps by 8 s, yet the camera clock may advance by only 0.2.
    camera.update(9.0f, 800, 600);
    EXPECT_NEAR(camera.speed.phase() - before, 0.2f, 1e-6);
}

TEST(Camera, DisabledCameraShowsThePictureUnmoved)
{
    // Red grows by 4 a column and green by 5 a row, so a zoomed picture shows other colours at the
    // same place. At (2, 24) red is 8 and green 120, which is the 0x087800 expected below.
    const auto picture = scene_test::bmp_picture(64, 48, [](std::uint32_t x, std::uint32_t y) { return (x * 4) << 16 | (y * 5) << 8; });
    // Filled in this order: disabled at 0 s and at 4 s, then enabled at 0 s and at 4 s.
    std::vector<gfx::PixelImage> frames;
    for (bool enabled : {false, true}) {
        scene_test::Stage stage(64, 48);
        scene_test::SlideSpec slide{picture};
        slide.camera = enabled;
        stage.load(scene_test::make_document({slide}), 1);
        stage.play_to(0.0);
        frames.push_back(stage.frame());
        stage.play_to(4.0);
        frames.push_back(stage.frame());
    }
    // Disabled: the same picture at 0 and at 4 s; enabled: zoomed in from the first frame on.
    for (std::uint32_t x : {2u, 30u, 61u}) EXPECT_EQ(frames[0].at(x, 24), frames[1].at(x, 24));
    EXPECT_PIXEL_NEAR(frames[0], 2, 24, 0xFF087800u, 8);
    EXPECT_NE(frames[2].at(2, 24), frames[0].at(2, 24));
}

}  // namespace
