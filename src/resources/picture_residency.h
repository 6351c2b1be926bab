// resources/picture_residency.h: which of a document's pictures hold their pixels, slide by slide.
//
// What it does: remembers, for every texture made from picture bytes that stay with the
// document, those bytes and the slides that use the texture. Slides are numbered slots; the
// slot in use (the slide being prepared, shown or restored) claims every texture the resource
// manager hands out meanwhile. A held slot's textures have their contents: a texture handed
// out for a held slot (or outside any slot) is filled at once if it has none. Releasing a slot
// lets every texture of it that no held slot uses go of its contents. Prefetching a slot has
// the worker decode its pictures that lack contents, and upload_next() puts about a megabyte
// of the decoded pictures into their textures per call, on the render thread, so that a slide
// about to be shown is filled a band of rows a frame; hold() fills whatever is still missing.
// Textures handed out outside any slot are used by no slide in particular and are never let go.
// A texture made while no slot is in use (as the document loads) lets go of its contents
// until a slide asks for it: the pictures are decoded at load (so a picture that cannot be
// decoded is known then) without being kept.
// What it does not do: decide which slides to hold (the slide show does), or make textures.
// Depends on gfx (textures), stage/picture_loader.h, resources/picture_worker.h.
// Threading: the render thread; decoding for prefetches runs on the worker
// (resources/picture_worker.h). upload_next() and note_use() allocate nothing unless they fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "resources/picture_worker.h"

namespace gfx {
class Texture;
}

namespace resources {

class PictureResidency {
public:
    using Slot = std::uint32_t;

    explicit PictureResidency(const gfx::Caps& caps);
    ~PictureResidency();
    PictureResidency(const PictureResidency&) = delete;
    PictureResidency& operator=(const PictureResidency&) = delete;

    // A document picture's texture, made from `bytes` (which must not change while this object
    // lives). Outside a slot the texture lets go of its contents until it is asked for; inside,
    // it keeps them in GL only (gfx::Texture::keep_main_memory_copy).
    void track(const std::shared_ptr<gfx::Texture>& texture, std::span<const std::byte> bytes);
    // The bytes of `texture` are about to change or go: it is no longer tracked (and keeps
    // whatever contents it has).
    void forget(const gfx::Texture* texture);
    // The manager handed out `texture`: the slot in use claims it, and it gets its contents
    // when that slot is held or no slot is in use. Textures not tracked are left alone.
    void note_use(const gfx::Texture* texture);

    // The slot that claims textures handed out from now on; nullopt for none.
    void set_slot_in_use(std::optional<Slot> slot) { in_use_ = slot; }
    [[nodiscard]] std::optional<Slot> slot_in_use() const { return in_use_; }

    // Every texture of the slot has its contents when this returns.
    void hold(Slot slot);
    // Textures of the slot that no held slot uses let go of their contents. The worker gives
    // the memory they took back to the system: at once while nothing has been prefetched (the
    // document is being prepared), else once the next prefetch's pictures are up. Giving the heap's
    // free pages back also takes the ones the driver reuses every frame, which then fault in
    // again (some 5 to 10 ms on a software renderer); at a slide change that would land on the
    // new slide's first frame, already its slowest.
    void release(Slot slot);
    // Starts decoding, on the worker, the slot's pictures that lack contents; once they are up,
    // the worker gives back what releases let go of since the last prefetch.
    void prefetch(Slot slot);
    // Puts up to a frame's share of the pictures the worker finished into their textures (a
    // large picture takes several calls); false when none was ready. The call that finds all
    // of a prefetch up asks the worker to give memory back.
    bool upload_next();

    [[nodiscard]] bool held(Slot slot) const;
    // Pictures on the worker, decoded and not yet taken by upload_next(), or not all up yet.
    [[nodiscard]] bool decoding() const;
    // Tracked textures holding contents now, and the bytes those contents take.
    [[nodiscard]] std::size_t textures_with_contents() const;
    [[nodiscard]] std::size_t bytes_with_contents() const;

private:
    struct Entry {
        std::weak_ptr<gfx::Texture> texture;
        std::span<const std::byte> bytes;
        std::vector<Slot> slots;  // the slides that use it
        bool pinned = false;      // handed out outside any slot: never let go
        bool queued = false;      // on the worker
    };
    void fill(Entry& entry);
    [[nodiscard]] bool wanted(const Entry& entry) const;

    std::map<std::uint64_t, Entry> entries_;             // by tag, in the order made
    std::map<const gfx::Texture*, std::uint64_t> tags_;  // live textures to their entries
    std::vector<Slot> held_;
    std::vector<Slot> coming_;  // prefetched and not yet held
    std::optional<Slot> in_use_;
    std::weak_ptr<gfx::Texture> uploading_;  // a picture upload_next() is putting up in bands
    std::uint64_t next_tag_ = 1;
    bool prefetched_ = false;           // a prefetch was asked for: the document is playing
    bool memory_to_give_back_ = false;  // let go of since the last prefetch
    bool give_back_when_up_ = false;    // once the prefetched pictures are up
    gfx::Caps caps_;
    PictureWorker worker_;  // last: joined before the entries whose bytes it reads go
};

// Makes `slot` the slot in use for the span of a scope, and puts back the one before; nothing
// without a residency (no resource manager).
class SlotInUse {
public:
    SlotInUse(PictureResidency* residency, PictureResidency::Slot slot);
    ~SlotInUse();
    SlotInUse(const SlotInUse&) = delete;
    SlotInUse& operator=(const SlotInUse&) = delete;

private:
    PictureResidency* residency_;
    std::optional<PictureResidency::Slot> previous_;
};

}  // namespace resources
