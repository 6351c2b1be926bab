// The embedded default scene: it loads quickly and shows its pictures.
#include <gtest/gtest.h>

#include <typeinfo>

#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"
#include "scene_fixture.h"

namespace {

TEST(EmbeddedScene, EverySlideShowsAFullHdPictureAndThePlainOnesMoveUnderACamera)
{
    scene_test::Stage stage(64, 36);
    stage.load({scene::embedded_document().begin(), scene::embedded_document().end()});
    const auto& slides = stage.record().show()->slides();
    ASSERT_GE(slides.size(), 5u);
    for (const auto& slide : slides) {
        EXPECT_EQ(slide->fade_in.value(), 1u);
        EXPECT_GE(slide->display_time.value(), 10u);
        EXPECT_EQ(slide->fade_out.value(), 1u);
        ASSERT_TRUE(slide->layer);
        // The plain picture slides pan and carry objects; the special layers move by themselves.
        const bool plain = typeid(*slide->layer) == typeid(DS_2D_Light);
        if (plain) EXPECT_NE(slide->layer->camera.enabled.value(), 0);
        const auto& picture = slide->layer->full_screen_quad().picture;
        EXPECT_TRUE(picture.texture);
        EXPECT_GE(picture.width, 1920u);
        EXPECT_GE(picture.height, 1080u);
        if (plain) EXPECT_FALSE(slide->objects.empty()) << "a plain picture slide has something moving over it";
    }
}

}  // namespace
