#include "resources/picture_residency.h"

#include <algorithm>
#include <limits>

#include "gfx/texture.h"
#include "resources/picture_loader.h"

namespace resources {

namespace {
// What one frame puts up of a picture: about half a millisecond on llvmpipe. A picture 1,920
// wide goes up over about eight frames instead of taking 5 ms of one.
constexpr std::size_t upload_budget = std::size_t{1} << 20;
}  // namespace

PictureResidency::PictureResidency(const gfx::Caps& caps) : caps_(caps), worker_(caps) {}
PictureResidency::~PictureResidency() = default;

void PictureResidency::track(const std::shared_ptr<gfx::Texture>& texture, std::span<const std::byte> bytes)
{
    if (!texture || bytes.empty()) return;
    const std::uint64_t tag = next_tag_++;
    Entry& entry = entries_[tag];
    entry.texture = texture;
    entry.bytes = bytes;
    tags_[texture.get()] = tag;
    // A document picture is sampled, not locked, while it shows: GL's copy is enough, and
    // whatever reads it at preparation gets its bytes read back.
    texture->keep_main_memory_copy(false);
    if (in_use_) {
        entry.slots.push_back(*in_use_);
        if (held(*in_use_)) return;
    }
    texture->discard_contents();
}

void PictureResidency::forget(const gfx::Texture* texture)
{
    const auto tag = tags_.find(texture);
    if (tag == tags_.end()) return;
    if (entries_[tag->second].queued) worker_.wait_until_idle();
    entries_.erase(tag->second);
    tags_.erase(tag);
}

void PictureResidency::note_use(const gfx::Texture* texture)
{
    const auto tag = tags_.find(texture);
    if (tag == tags_.end()) return;
    Entry& entry = entries_[tag->second];
    if (entry.texture.expired()) {
        // Another texture now lives where a tracked one was: it is not ours.
        entries_.erase(tag->second);
        tags_.erase(tag);
        return;
    }
    if (!in_use_) {
        entry.pinned = true;
    } else if (std::find(entry.slots.begin(), entry.slots.end(), *in_use_) == entry.slots.end()) {
        entry.slots.push_back(*in_use_);
    }
    if (!in_use_ || held(*in_use_)) fill(entry);
}

bool PictureResidency::held(Slot slot) const { return std::find(held_.begin(), held_.end(), slot) != held_.end(); }

bool PictureResidency::wanted(const Entry& entry) const
{
    return entry.pinned || std::any_of(entry.slots.begin(), entry.slots.end(), [&](Slot s) { return held(s); });
}

void PictureResidency::fill(Entry& entry)
{
    const std::shared_ptr<gfx::Texture> texture = entry.texture.lock();
    if (!texture) return;
    if (texture->contents_pending()) (void)texture->upload_more(std::numeric_limits<std::size_t>::max());
    if (texture->has_contents()) return;
    media::PreparedTexture prepared;
    // The bytes decoded once already, when the texture was made; a texture that cannot be
    // filled stays black, as a picture that could not be made draws nothing.
    if (prepare_picture(entry.bytes, caps_, prepared)) (void)refill_picture(*texture, std::move(prepared));
}

void PictureResidency::hold(Slot slot)
{
    coming_.erase(std::remove(coming_.begin(), coming_.end(), slot), coming_.end());
    if (!held(slot)) held_.push_back(slot);
    for (auto& [tag, entry] : entries_) {
        if (std::find(entry.slots.begin(), entry.slots.end(), slot) != entry.slots.end()) fill(entry);
    }
}

void PictureResidency::release(Slot slot)
{
    held_.erase(std::remove(held_.begin(), held_.end(), slot), held_.end());
    coming_.erase(std::remove(coming_.begin(), coming_.end(), slot), coming_.end());
    bool let_go = false;
    for (auto& [tag, entry] : entries_) {
        if (wanted(entry) || std::find(entry.slots.begin(), entry.slots.end(), slot) == entry.slots.end()) continue;
        const std::shared_ptr<gfx::Texture> texture = entry.texture.lock();
        if (!texture || !texture->has_contents()) continue;
        texture->discard_contents();
        let_go = true;
    }
    // What the pictures took is free now but still counted as ours until the heap gives it back.
    if (!let_go) return;
    if (prefetched_)
        memory_to_give_back_ = true;
    else
        worker_.return_free_memory();
}

void PictureResidency::prefetch(Slot slot)
{
    if (std::find(coming_.begin(), coming_.end(), slot) == coming_.end()) coming_.push_back(slot);
    for (auto& [tag, entry] : entries_) {
        if (entry.queued || std::find(entry.slots.begin(), entry.slots.end(), slot) == entry.slots.end()) continue;
        const std::shared_ptr<gfx::Texture> texture = entry.texture.lock();
        if (!texture || texture->has_contents()) continue;
        entry.queued = true;
        worker_.submit(tag, entry.bytes);
    }
    // The memory goes back once these pictures are up, with what decoding them left free: the
    // worker's copies are freed as the last band of each goes up.
    if (memory_to_give_back_) give_back_when_up_ = true;
    memory_to_give_back_ = false;
    prefetched_ = true;
}

bool PictureResidency::upload_next()
{
    // A picture partly up goes on first, a band a frame.
    if (const std::shared_ptr<gfx::Texture> texture = uploading_.lock(); texture && texture->contents_pending()) {
        (void)texture->upload_more(upload_budget);
        return true;
    }
    uploading_.reset();
    std::optional<PictureWorker::Result> done = worker_.take();
    if (!done) {
        if (give_back_when_up_ && worker_.outstanding() == 0) {
            worker_.return_free_memory();
            give_back_when_up_ = false;
        }
        return false;
    }
    const auto it = entries_.find(done->tag);
    if (it == entries_.end()) return true;
    Entry& entry = it->second;
    entry.queued = false;
    // A slot released while its pictures were decoded does not want them any more.
    const bool coming = std::any_of(entry.slots.begin(), entry.slots.end(),
                                    [&](Slot s) { return std::find(coming_.begin(), coming_.end(), s) != coming_.end(); });
    const std::shared_ptr<gfx::Texture> texture = entry.texture.lock();
    if (done->decoded && texture && !texture->has_contents() && (coming || wanted(entry)) &&
        begin_refill_picture(*texture, std::move(done->picture)) && !texture->upload_more(upload_budget))
        uploading_ = texture;
    return true;
}

bool PictureResidency::decoding() const
{
    if (worker_.outstanding() != 0) return true;
    const std::shared_ptr<gfx::Texture> texture = uploading_.lock();
    return texture && texture->contents_pending();
}

std::size_t PictureResidency::textures_with_contents() const
{
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
        const auto texture = e.second.texture.lock();
        return texture && texture->has_contents();
    }));
}

std::size_t PictureResidency::bytes_with_contents() const
{
    std::size_t total = 0;
    for (const auto& [tag, entry] : entries_) {
        const auto texture = entry.texture.lock();
        if (texture && texture->has_contents()) total += texture->contents_size();
    }
    return total;
}

SlotInUse::SlotInUse(PictureResidency* residency, PictureResidency::Slot slot) : residency_(residency)
{
    if (residency_ == nullptr) return;
    previous_ = residency_->slot_in_use();
    residency_->set_slot_in_use(slot);
}

SlotInUse::~SlotInUse()
{
    if (residency_ != nullptr) residency_->set_slot_in_use(previous_);
}

}  // namespace resources
