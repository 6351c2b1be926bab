// resources/picture_worker.h: decodes document pictures on a thread of its own.
//
// What it does: takes jobs (a picture's bytes and a tag), decodes and sizes each as a document
// picture's texture (resources/picture_loader.h: prepare_picture) and keeps the results until the
// render thread takes them. The slow part of bringing a picture back (decoding and resampling)
// runs here, below the process's priority (platform/thread_priority.h), so that it takes the
// processor the drawing leaves over instead of a share of every frame it overlaps; the upload
// into the texture stays with the render thread, the only one that touches the device.
// It also gives the heap's free pages back to the system when asked (platform/free_memory.h):
// a walk over the whole heap, which would otherwise cost a frame its time.
// What it does not do: touch a device, a texture or anything the render thread changes. A
// job's bytes must stay unchanged until its result is taken or the worker is gone.
// Depends on media/image_texture.h (prepared pictures, no device), resources/picture_loader.h,
// platform/thread_priority.h.
// Threading: submit() and take() on the render thread; decoding on the worker's thread, which
// starts with the first job (or request) and is stopped and joined when the worker is destroyed (a job
// being decoded then is finished first, those waiting are dropped). The two queues are the
// only state both threads see, each behind the one mutex.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <thread>

#include "gfx/device.h"
#include "media/image_texture.h"

namespace resources {

class PictureWorker {
public:
    struct Result {
        std::uint64_t tag = 0;
        bool decoded = false;  // false: the bytes gave no picture
        media::PreparedTexture picture;
    };

    // `caps` bound the sizes, as the device's own would (a copy: the worker never asks the device).
    explicit PictureWorker(const gfx::Caps& caps);
    ~PictureWorker();
    PictureWorker(const PictureWorker&) = delete;
    PictureWorker& operator=(const PictureWorker&) = delete;

    void submit(std::uint64_t tag, std::span<const std::byte> bytes);
    // Memory was let go: the worker gives the heap's free pages back once it has no picture
    // to decode (several requests before it gets to them make one).
    void return_free_memory();
    // A finished job, oldest first; nothing when none is ready. Never waits for the worker.
    [[nodiscard]] std::optional<Result> take();
    // Jobs submitted and not yet taken (waiting, being decoded or finished).
    [[nodiscard]] std::size_t outstanding() const;
    // Waits until no job is waiting or being decoded: after it, no job's bytes are read any
    // more (bytes about to change must not be read half-way).
    void wait_until_idle();

private:
    struct Job {
        std::uint64_t tag;
        std::span<const std::byte> bytes;
    };
    void run(const std::stop_token& stop);
    void start_and_wake();

    gfx::Caps caps_;
    mutable std::mutex mutex_;
    std::condition_variable_any wake_;
    std::condition_variable idle_;
    bool decoding_ = false;
    bool return_memory_ = false;
    std::deque<Job> waiting_;
    std::deque<Result> finished_;
    std::size_t outstanding_ = 0;
    std::jthread thread_;  // last: joined before the queues go
};

}  // namespace resources
