// objects/ds_base_sprite_prop.h: DS_BaseSpriteProp, the description level of sprite objects.
//
// Everything the sprite families share: how many sprites, their size, transparency, blending,
// tint, fading and size ranges, the main and second image, the animation strip, flips and
// whether geometry is rebuilt every frame. Version 1 records carried their images inline
// (legacy frames); complete_legacy_images() moves them into the resource manager and points
// the image links at them, as the families do before they copy a description.
// Each family places a new sprite (initialise_sprite) and moves it once a frame
// (advance_sprite); the helpers here give a sprite its colour and its half extents.
// What it does not do: own sprites (the sprite sets of objects/ds_sprite_array_t.h do).
// Depends on objects/ds_view_obj_ctrl.h, objects/sprite_record.h, params,
// resources/doc_res_manager.h.
// Threading: the render thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "objects/ds_view_obj_ctrl.h"
#include "objects/sprite_record.h"
#include "params/field_list.h"
#include "params/file_link.h"
#include "params/media_color.h"
#include "params/scaled_param.h"

class DS_DocResManager;

class DS_BaseSpriteProp : public DS_ViewObjCtrl {
public:
    static constexpr std::int32_t current_version = 6;
    // 16-bit indices address 65536 vertices: four a sprite.
    static constexpr std::uint32_t kMaxSprites = 16384;
    // Frames of an image strip; a strip wider than the largest texture cannot hold more.
    static constexpr std::uint32_t kMaxFrames = 16384;

    ~DS_BaseSpriteProp() override = default;

    // Record: the DS_ViewObjCtrl record, then this level's fields by version (1 to 6).
    void read(document::RecordReader& in, std::int32_t version);
    void write(DS_IOF_Virtual& out) const override;
    void describe(params::FieldVisitor& fields) override;
    // The record's fields in wire order: read, write and describe all visit this list.
    void fields(params::FieldList& f);

    // Places a sprite the set has just made; the base leaves it where it was made.
    virtual void initialise_sprite(SpriteRecord& /*sprite*/) {}
    // Moves a sprite once a frame, after the clock advanced; the base leaves it be.
    virtual void advance_sprite(SpriteRecord& /*sprite*/) {}
    // The frame after `index` of the image strip (wrapping). Called while drawing: must not
    // allocate or throw.
    [[nodiscard]] virtual std::uint32_t next_frame(std::uint32_t index) const;

    // The sprite's colour from the tint, the transparency and its alpha factor: alpha = the
    // low byte of truncate(transparency byte x alpha factor).
    void refresh_colour(SpriteRecord& sprite) const;
    // Half extents from e (half the longer side) and the sprite's aspect: the longer side is
    // 2e whether the image is wide or tall.
    static void set_half_extents(SpriteRecord& sprite, float e);
    // The sprite count a set can draw: 16-bit indices address no more than kMaxSprites.
    [[nodiscard]] std::uint32_t drawable_count() const { return count.value() < kMaxSprites ? count.value() : kMaxSprites; }

    // Version 1 images: registers the legacy frames (and second image) with `manager`, points
    // the image links at them and empties the legacy lists.
    void complete_legacy_images(DS_DocResManager& manager);

    MediaParamT<std::uint32_t> count{1};                          // sprites
    MediaParamT<std::uint32_t> size{0};                           // pixels, longer side at size factor 1
    UINTSclaleTo<unsigned char> transparency{0, -2.55f, 255.0f};  // percent; byte output = sprite alpha
    MediaParamT<std::int32_t> blend_mode{0};                      // 0 alpha blending, else additive
    MediaColor colour{0xFFFFFF};                                  // 0x00BBGGRR
    float fade_speed = 0;                                         // alpha factor per second of local time
    float alpha_factor_min = 0, alpha_factor_max = 1;
    float size_factor_min = 1, size_factor_max = 1;
    DS_ImageFileLink main_image;
    DS_ImageFileLink second_image;
    std::uint32_t spare_count = 1;  // stored, never consulted
    float spare_rate = 0;           // stored, never consulted
    std::uint32_t frame_count = 1;  // frames side by side in the main image
    float frame_rate = 0;           // frames per second of local time
    bool animated = false;
    std::int32_t image_mode = 0;  // 1: animated module picture
    MediaParamT<std::int32_t> flip_vertical{0};
    MediaParamT<std::int32_t> flip_horizontal{0};
    MediaParamT<std::int32_t> static_geometry{0};
    std::vector<document::FileRecord> legacy_frames;  // version 1 only
    std::vector<float> legacy_delays;                 // seconds, version 1 only
    document::FileRecord legacy_second_image;         // version 1 only

protected:
    DS_BaseSpriteProp() = default;
    DS_BaseSpriteProp(const DS_BaseSpriteProp&) = default;
};
