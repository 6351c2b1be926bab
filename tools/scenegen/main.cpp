// scenegen: paints the default scene's pictures and the program's noise picture.
//
// usage: scenegen OUT_DIR [--size WxH]
// Writes dusk_hills.jpg, starfield_nebula.jpg, misty_lake.jpg, riverbed.jpg, alpine_dawn.jpg and
// aurora_forest.jpg (1920 x 1080 unless --size says otherwise), cloud_noise.png (512 x 512
// grey), the brushes' pictures
// (brush_pictures.h), the fire's (fire_pictures.h), the night, underwater and meadow slides'
// pictures (night_pictures.h, family_pictures.h), the 3D models (models.h), the special layers'
// pictures (layer_pictures.h) and the rain loop rain_loop.ogg (rain_sound.h) into OUT_DIR. The
// output depends on nothing but the size, so the build can run it and get the same pictures
// everywhere.
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>

#include "image_files.h"
#include "brush_pictures.h"
#include "fire_pictures.h"
#include "night_pictures.h"
#include "family_pictures.h"
#include "models.h"
#include "layer_pictures.h"
#include "pictures.h"
#include "rain_sound.h"

// Arguments are checked before anything touches the disk. The exit code tells a build what
// happened: 0 for success or --help, 2 for wrong usage, 1 when painting or writing threw an
// exception. Each picture is painted and written before the next one starts.
int main(int argc, char** argv)
{
    // The count is tested first because argv[1] is a null pointer when no argument was given, and
    // strcmp must not see it.
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::printf("usage: scenegen OUT_DIR [--size WxH]\n");
        // Asking for help is a success, while a forgotten directory has to fail, so that a build
        // step without one stops.
        return argc < 2 ? 2 : 0;
    }
    int width = 1920, height = 1080;
    // Only two shapes are accepted: OUT_DIR alone, or OUT_DIR --size WxH in that order. Four words
    // with another option in the middle fall through to the argc != 2 branch and are refused.
    if (argc == 4 && std::strcmp(argv[2], "--size") == 0) {
        // sscanf returns how many numbers it filled in, so "1920" alone gives 1 and is refused.
        // Both bounds are inclusive; at the upper one a picture has 16384 * 16384 = 268,435,456
        // pixels, which still fits a 32-bit int.
        if (std::sscanf(argv[3], "%dx%d", &width, &height) != 2 || width < 16 || height < 16 || width > 16384 || height > 16384) {
            std::fprintf(stderr, "scenegen: --size wants WxH between 16 and 16384\n");
            return 2;
        }
    } else if (argc != 2) {
        std::fprintf(stderr, "scenegen: unexpected arguments; see --help\n");
        return 2;
    }
    try {
        const std::filesystem::path out = argv[1];
        // Creates missing parents too and accepts a directory that already exists, so the tool can
        // be run again over its own output. It has to come before the first write.
        std::filesystem::create_directories(out);
        // Shared by the JPEGs written here and by write_family_pictures. write_objects3d_files has
        // its own constant, so a change here leaves meadow.jpg as it was.
        constexpr int quality = 90;
        scenegen::write_jpeg(out / "dusk_hills.jpg", scenegen::paint_dusk_hills(width, height), quality);
        scenegen::write_jpeg(out / "starfield_nebula.jpg", scenegen::paint_starfield_nebula(width, height), quality);
        scenegen::write_jpeg(out / "misty_lake.jpg", scenegen::paint_misty_lake(width, height), quality);
        scenegen::write_jpeg(out / "riverbed.jpg", scenegen::paint_riverbed(width, height), quality);
        scenegen::write_jpeg(out / "alpine_dawn.jpg", scenegen::paint_alpine_dawn(width, height), quality);
        scenegen::write_jpeg(out / "aurora_forest.jpg", scenegen::paint_aurora_forest(width, height), quality);
        constexpr int noise_size = 512;
        // The number after the two sizes is the channel count, 1 for grey and 4 for RGBA. It must
        // agree with the buffer the painter returns, as must the sizes.
        scenegen::write_png(out / "cloud_noise.png", noise_size, noise_size, 1, scenegen::paint_cloud_noise(noise_size));
        constexpr int bump_size = 512;
        scenegen::write_png(out / "water_bump.png", bump_size, bump_size, 3, scenegen::paint_water_bump(bump_size));
        // Masks keep this size whatever --size says. It is a quarter of the default picture each
        // way: 1920 / 4 = 480 and 1080 / 4 = 270.
        constexpr int mask_width = 480, mask_height = 270;
        scenegen::write_png(out / "lake_mask.png", mask_width, mask_height, 4, scenegen::paint_lake_mask(mask_width, mask_height));
        scenegen::write_png(out / "sun_mask.png", mask_width, mask_height, 4, scenegen::paint_sun_mask(mask_width, mask_height));
        constexpr int segment_w = 256, segment_h = 128;
        using scenegen::DischargeLook;
        // Pairing each look with its file name keeps the two from drifting apart; another look
        // needs only another pair.
        for (const auto& [look, name] :
             {std::pair{DischargeLook::arc, "discharge_arc.png"}, std::pair{DischargeLook::soft, "discharge_soft.png"},
              std::pair{DischargeLook::glow, "discharge_glow.png"}})
            scenegen::write_png(out / name, segment_w, segment_h, 1, scenegen::paint_discharge_segment(segment_w, segment_h, look));
        constexpr int fire_size = 256;
        // One painter makes both pictures, and only the flag separates the pattern from the band.
        scenegen::write_png(out / "fire_pattern.png", fire_size, fire_size, 1, scenegen::paint_fire_pattern(fire_size, false));
        scenegen::write_png(out / "fire_band.png", fire_size, fire_size, 1, scenegen::paint_fire_pattern(fire_size, true));
        scenegen::write_png(out / "fire_noise.png", fire_size, fire_size, 1, scenegen::paint_fire_noise(fire_size));
        scenegen::write_png(out / "haze_bump.png", fire_size, fire_size, 3, scenegen::paint_haze_bump(fire_size));
        scenegen::write_jpeg(out / "stormy_coast.jpg", scenegen::paint_stormy_coast(width, height), quality);
        scenegen::write_jpeg(out / "campfire_clearing.jpg", scenegen::paint_campfire_clearing(width, height), quality);
        scenegen::write_png(out / "coast_sea_mask.png", mask_width, mask_height, 4,
                            scenegen::paint_coast_sea_mask(mask_width, mask_height));
        scenegen::write_png(out / "lamp_mask.png", mask_width, mask_height, 4, scenegen::paint_lamp_mask(mask_width, mask_height));
        scenegen::write_png(out / "campfire_flame_mask.png", mask_width, mask_height, 4,
                            scenegen::paint_campfire_flame_mask(mask_width, mask_height));
        scenegen::write_png(out / "firelight_mask.png", mask_width, mask_height, 4,
                            scenegen::paint_firelight_mask(mask_width, mask_height));
        scenegen::write_png(out / "raindrop.png", 16, 64, 4, scenegen::paint_raindrop(16, 64));
        scenegen::write_png(out / "fog_puff.png", 256, 256, 4, scenegen::paint_fog_puff(256));
        scenegen::write_png(out / "lightning_bolt.png", 256, 512, 4, scenegen::paint_lightning_bolt(256, 512));
        scenegen::write_png(out / "moon.png", 256, 256, 4, scenegen::paint_moon(256));
        scenegen::write_png(out / "spark.png", 32, 32, 4, scenegen::paint_spark(32));
        scenegen::write_png(out / "autumn_leaf.png", 64, 64, 4, scenegen::paint_autumn_leaf(64));
        scenegen::write_png(out / "flower.png", 128, 256, 4, scenegen::paint_flower(128, 256));
        scenegen::write_ogg_vorbis(out / "rain_loop.ogg", scenegen::synthesise_rain(4.0));
        scenegen::write_family_pictures(out, width, height, quality);
        // Width and height reach only the meadow picture in there; the models and their textures
        // have fixed sizes.
        scenegen::write_objects3d_files(out, width, height);
        constexpr int glyph_width = 32, glyph_count = 42;
        // The strip is 32 wide and (42 - 2) * 32 = 1280 high, two cells fewer than the count
        // handed to the painter. Change both expressions together.
        scenegen::write_png(out / "code_glyphs.png", glyph_width, (glyph_count - 2) * glyph_width, 4,
                            scenegen::paint_glyph_strip(glyph_width, glyph_count));
        constexpr int ball_size = 512, stand_width = 512, stand_height = 256;
        scenegen::write_png(out / "ball_highlight.png", ball_size, ball_size, 4, scenegen::paint_ball_highlight(ball_size));
        scenegen::write_png(out / "ball_rim.png", ball_size, ball_size, 4, scenegen::paint_ball_rim(ball_size));
        scenegen::write_png(out / "ball_stand.png", stand_width, stand_height, 4, scenegen::paint_ball_stand(stand_width, stand_height));
    } catch (const std::exception& e) {
        // Files finished before the exception stay in the directory, so exit code 1 can go with a
        // partly filled one.
        std::fprintf(stderr, "scenegen: %s\n", e.what());
        return 1;
    }
    return 0;
}
