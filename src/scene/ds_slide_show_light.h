// scene/ds_slide_show_light.h: DS_SlideShow_Light, the root of a scene document.
//
// What it does: shows its slides one after the other in a loop, each faded in from black and
// out to black (consecutive slides meet at black), advancing and drawing the current slide:
// its layer's picture, the objects from last to first (with the layer's off-screen chain for
// objects that read the scene drawn so far), the layer's finish (fit-mode bars) and the fade
// quad. The first slide starts fully visible; a single slide is shown forever, never faded.
// It also holds the document's sound files for the sound playlist.
// Memory follows what is shown: the pictures of a slide hold their pixels while it is prepared
// and while it is shown; a second into a slide (half its cycle when that is shorter), the next
// one's pictures are decoded ahead on the resource manager's worker and uploaded a band a
// frame; when a slide starts, the slide before lets its pictures go and hands its screen-sized
// targets to the new one (resources/picture_residency.h). The device's programs that neither
// the shown slide nor the one before drew with go a second into a slide too; a slide's first
// frame, under the full fade, rehearses its draws (gfx::Device::set_rehearsal), which makes
// them again before the slide shows.
// What it does not do: clear the screen (the layer covers it) or play sound.
// advance() and draw() allocate nothing after the first frame and never throw.
// Depends on scene/ds_slide_container.h, scene/ds_audio_file.h, resources/current.h, gfx.
// Threading: the render thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/ds_iof_item.h"
#include "document/record_reader.h"
#include "params/field_list.h"
#include "scene/ds_audio_file.h"
#include "scene/ds_slide_container.h"
#include "stage/screen_quad.h"

class DS_SlideShow_Light final : public DS_IOF_Item {
public:
    static constexpr std::int32_t current_version = 1;

    DS_SlideShow_Light();
    ~DS_SlideShow_Light() override;
    DS_SlideShow_Light(const DS_SlideShow_Light&) = delete;
    DS_SlideShow_Light& operator=(const DS_SlideShow_Light&) = delete;

    // Record: the slides (records of the slide family), then the sound files.
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    // Prepares every slide (layers, render objects); once, right after loading.
    void prepare_after_loading();
    // Picture position for every slide's layer: 0 stretch, 1 fit, 2 fill.
    void set_picture_position(std::int32_t mode);

    void draw();
    void release_device_objects();
    void restore_device_objects();
    // Advances to the shell's time `time` (seconds since the loop started).
    void advance(float time);

    [[nodiscard]] const std::vector<std::shared_ptr<DS_SlideContainer>>& slides() const { return slides_; }
    [[nodiscard]] std::vector<std::shared_ptr<DS_SlideContainer>>& slides() { return slides_; }
    [[nodiscard]] std::vector<std::shared_ptr<DS_AudioFile>>& sound_files() { return sound_files_; }
    [[nodiscard]] const std::vector<std::shared_ptr<DS_AudioFile>>& sound_files() const { return sound_files_; }
    [[nodiscard]] const std::shared_ptr<DS_SlideContainer>& current_slide() const { return current_; }
    // Index of the current slide in the list; -1 before the first advance.
    [[nodiscard]] int current_index() const { return current_index_; }
    // Index of the slide that advance(time) would show: the current one until its cycle ends,
    // then the next; -1 for a show without slides. Changes nothing.
    [[nodiscard]] int index_at(float time) const;
    // 0 (clear) to 1 (black): the fade of the last advance.
    [[nodiscard]] float fade() const { return fade_; }
    [[nodiscard]] float slide_start() const { return slide_start_; }

private:
    // After a reset to another back-buffer size (the shell draws smaller on a slow renderer):
    // the shown layer and the fade quad take the new size.
    void follow_back_buffer_size(DS_2D_Light& layer);
    // Makes slide `index` the one shown; `previous` is the index of the one shown before, or -1.
    void activate(std::uint32_t index, int previous);

    std::shared_ptr<DS_SlideContainer> current_;
    std::vector<std::shared_ptr<DS_SlideContainer>> slides_;
    std::vector<std::shared_ptr<DS_AudioFile>> sound_files_;
    float slide_start_ = 0;         // seconds: when the current slide's cycle began
    std::uint32_t next_slide_ = 1;  // index of the slide after the current one
    int current_index_ = -1;
    bool next_requested_ = true;  // the next slide's pictures have been asked of the worker
    // The device's draw count at the change to the current slide and at the one before it.
    std::uint64_t draws_at_change_ = 0;
    std::uint64_t draws_at_change_before_ = 0;
    // Seconds into a slide before the next one's pictures are asked for (at most half its cycle).
    static constexpr float prefetch_delay = 1.0f;
    float fade_ = 0;
    stage::ScreenQuad fade_quad_{};  // black, alpha from the fade; made at the first advance
};
