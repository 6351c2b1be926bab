/*
 * Writes picture files byte by byte, packs them with slides and objects into a saved document held
 * in memory, and plays such documents frame by frame on a headless device. Bytes from the picture
 * functions go into make_document through its slide and picture specs, and its result goes to
 * Stage::load. Stage keeps its place on a 1/30 s clock between play_to calls, so a test can stop
 * at a time, read the frame and play on.
 */
#include "scene_fixture.h"

#include "resources/current.h"
#include "resources/doc_res_manager.h"
#include "scene/ds_slide_show_light.h"
#include "scene/scene_document.h"

namespace scene_test {

std::vector<std::byte> tga_picture(std::uint32_t w, std::uint32_t h,
                                   const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& colour)
{
    // The vector starts zeroed, so header fields not set below stay 0. Width and height have two
    // bytes each, so neither may exceed 65535.
    std::vector<std::byte> out(18 + static_cast<std::size_t>(w) * h * 4);
    out[2] = std::byte{2};  // uncompressed true colour
    out[12] = static_cast<std::byte>(w & 0xFF);
    out[13] = static_cast<std::byte>(w >> 8);
    out[14] = static_cast<std::byte>(h & 0xFF);
    out[15] = static_cast<std::byte>(h >> 8);
    out[16] = std::byte{32};
    out[17] = std::byte{0x28};  // 8 alpha bits, top row first
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t c = colour(x, y);
            for (std::size_t i = 0; i < 4; ++i)  // blue, green, red, alpha
                out[18 + (static_cast<std::size_t>(y) * w + x) * 4 + i] = static_cast<std::byte>((c >> (8 * i)) & 0xFF);
        }
    return out;
}

std::vector<std::byte> bmp_picture(std::uint32_t w, std::uint32_t h,
                                   const std::function<std::uint32_t(std::uint32_t, std::uint32_t)>& colour)
{
    // BMP rows are padded to a multiple of four bytes: w = 5 needs 15 bytes and gets 16, while w =
    // 64 needs 192 and gets no padding.
    const std::uint32_t row = (w * 3 + 3) & ~3u;
    const std::uint32_t size = 54 + row * h;
    std::vector<std::byte> out(size);
    // Stores the low n bytes of v with the lowest byte first, the order BMP headers use.
    auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<std::byte>((v >> (8 * i)) & 0xFF);
    };
    out[0] = std::byte{'B'};
    out[1] = std::byte{'M'};
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, w, 4);
    put(22, h, 4);  // bottom-up rows
    put(26, 1, 2);
    put(28, 24, 2);
    put(34, row * h, 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        // The top row of the picture is stored last: with w = 64 and h = 48, y = 0 starts at 54 +
        // 47 * 192 = 9078.
        const std::size_t base = 54 + static_cast<std::size_t>(h - 1 - y) * row;
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t c = colour(x, y);
            out[base + x * 3 + 0] = static_cast<std::byte>(c & 0xFF);
            out[base + x * 3 + 1] = static_cast<std::byte>((c >> 8) & 0xFF);
            out[base + x * 3 + 2] = static_cast<std::byte>((c >> 16) & 0xFF);
        }
    }
    return out;
}

std::vector<std::byte> make_document(const std::vector<SlideSpec>& slides, const std::vector<NamedPicture>& pictures)
{
    const resources::CurrentScope none(nullptr, nullptr);
    DS_SlideShow_Light show;
    DS_DocResManager resources;
    for (std::size_t i = 0; i < slides.size(); ++i) {
        auto slide = std::make_shared<DS_SlideContainer>();
        slide->fade_in.store_without_notify(slides[i].fade_in);
        slide->display_time.store_without_notify(slides[i].display);
        slide->fade_out.store_without_notify(slides[i].fade_out);
        slide->name.store_without_notify(u"Slide " + document::from_utf8(std::to_string(i)));
        // A layer from the spec is shared, not copied, so the camera and picture set below change
        // the caller's object.
        slide->layer = slides[i].layer ? slides[i].layer : std::make_shared<DS_2D_Light>();
        slide->layer->camera.enabled.store_without_notify(slides[i].camera ? 1 : 0);
        if (!slides[i].picture.empty()) {
            // All slide pictures have the same file name; the number, i + 1, keeps their keys
            // apart.
            const params::FileKey key{u"picture.bmp", static_cast<std::int64_t>(i + 1)};
            document::FileRecord record;
            record.file_name = u"picture.bmp";
            record.data = slides[i].picture;
            resources.add_image_entry(key, {record});
            slide->layer->background_picture.store_without_notify(key);
        } else {
            slide->layer->background_picture.store_without_notify({u"missing.bmp", 1});
        }
        slide->descriptions = slides[i].objects;
        show.slides().push_back(slide);
    }
    for (const NamedPicture& picture : pictures) {
        std::vector<document::FileRecord> records;
        // A picture without frames counts as one frame made of bytes; otherwise bytes is ignored.
        // The vector chosen here is a temporary that lives until the loop ends.
        for (const auto& bytes : picture.frames.empty() ? std::vector<std::vector<std::byte>>{picture.bytes} : picture.frames) {
            document::FileRecord record;
            record.file_name = picture.key.name;
            record.data = bytes;
            records.push_back(std::move(record));
        }
        if (!picture.frame_times.empty()) resources.set_frame_times(picture.key, picture.frame_times);
        resources.add_image_entry(picture.key, std::move(records));
    }
    return scene::save_scene_document(show, resources);
}

Stage::Stage(std::uint32_t width, std::uint32_t height) : device_(test_support::make_headless_device(width, height)) {}

Stage::~Stage()
{
    // The record is emptied while the device still exists, and the current pointers are cleared
    // before the device is destroyed with this Stage.
    record_ = app::SceneRecord();
    resources::set_current_device(nullptr);
    resources::set_current_resource_manager(nullptr);
}

void Stage::load(std::span<const std::byte> document, std::int32_t picture_position, std::shared_ptr<resources::ResourceSources> sources)
{
    // The clock is not reset, so a second load would play on from the last time.
    record_.load(*device_, document, picture_position, std::move(sources));
}

void Stage::play_to(double time)
{
    // The step that breaks the loop is not counted, so the next call tries it again. After
    // play_to(0.05) has drawn 0, 1/30 and 0.05, play_to(0.1) draws 2/30 and then 0.1; a later call
    // skips step 3, because its time is not after last_.
    for (;; ++step_) {
        const double t = static_cast<double>(step_) / 30.0;
        if (t >= time) break;
        if (t > last_) {
            record_.select(*device_);
            record_.render(*device_, static_cast<float>(t));
            last_ = t;
        }
    }
    record_.select(*device_);
    record_.render(*device_, static_cast<float>(time));
    last_ = time;
}

gfx::PixelImage Stage::frame()
{
    gfx::PixelImage image;
    (void)device_->read_pixels(nullptr, image);
    return image;
}

}  // namespace scene_test
