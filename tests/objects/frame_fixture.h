// tests/objects/frame_fixture.h: scene objects drawn on a headless frame, as `vlx render`
// draws them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "scene/scene_fixture.h"
#include "stage/scene_reference.h"

namespace objects_test {

// A grey 64 x 48 scene whose picture fills the target pixel for pixel (scene pixels are
// screen pixels).
inline constexpr std::uint32_t kWidth = 64, kHeight = 48;
inline constexpr std::uint32_t kGrey = 0x404040;

// A colour with its alpha channel set (the back buffer's alpha is of no interest here).
inline gfx::Color rgb(gfx::Color c) { return c | 0xFF000000u; }

inline std::vector<std::byte> solid(std::uint32_t w, std::uint32_t h, std::uint32_t colour)
{
    return scene_test::bmp_picture(w, h, [colour](std::uint32_t, std::uint32_t) { return colour; });
}

class FrameTest : public ::testing::Test {
protected:
    void TearDown() override { stage::set_scene_reference({}); }

    // The frame at `time` of one slide holding `objects` over the grey picture.
    static gfx::PixelImage render(const std::vector<std::shared_ptr<DS_ABObj_Constructor>>& objects,
                                  const std::vector<scene_test::NamedPicture>& pictures, double time)
    {
        return render_times(objects, pictures, {time}).front();
    }
    // The frames at `times`, in one run.
    static std::vector<gfx::PixelImage> render_times(const std::vector<std::shared_ptr<DS_ABObj_Constructor>>& objects,
                                                     const std::vector<scene_test::NamedPicture>& pictures,
                                                     const std::vector<double>& times)
    {
        scene_test::Stage stage(kWidth, kHeight);
        scene_test::SlideSpec slide;
        slide.picture = solid(kWidth, kHeight, kGrey);
        slide.objects = objects;
        stage.load(scene_test::make_document({slide}, pictures), 2);
        std::vector<gfx::PixelImage> frames;
        for (double t : times) {
            stage.play_to(t);
            frames.push_back(stage.frame());
        }
        return frames;
    }
};

}  // namespace objects_test
