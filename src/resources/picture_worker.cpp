/*
 * Decodes queued pictures on one background thread. submit() queues a job and wakes the thread,
 * run() decodes it with the mutex released, and take() hands the results back in the order
 * submitted. A request to return heap memory is a flag that shares the wake-up and is served when
 * no job waits.
 */
#include "resources/picture_worker.h"

#include "platform/free_memory.h"
#include "platform/thread_priority.h"
#include "resources/picture_loader.h"

namespace resources {

PictureWorker::PictureWorker(const gfx::Caps& caps) : caps_(caps) {}

PictureWorker::~PictureWorker()
{
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
}

void PictureWorker::submit(std::uint64_t tag, std::span<const std::byte> bytes)
{
    {
        const std::scoped_lock lock(mutex_);
        waiting_.push_back({tag, bytes});
        // Counted from here until take(), so a job being decoded, which sits in neither queue,
        // still counts.
        ++outstanding_;
    }
    start_and_wake();
}

void PictureWorker::return_free_memory()
{
    {
        const std::scoped_lock lock(mutex_);
        return_memory_ = true;
    }
    start_and_wake();
}

void PictureWorker::start_and_wake()
{
    // Started with the first request: most managers (tools, tests, a single slide) never need it.
    if (!thread_.joinable()) thread_ = std::jthread([this](const std::stop_token& stop) { run(stop); });
    wake_.notify_one();
}

std::optional<PictureWorker::Result> PictureWorker::take()
{
    const std::scoped_lock lock(mutex_);
    if (finished_.empty()) return std::nullopt;
    Result result = std::move(finished_.front());
    finished_.pop_front();
    --outstanding_;
    return result;
}

std::size_t PictureWorker::outstanding() const
{
    const std::scoped_lock lock(mutex_);
    return outstanding_;
}

void PictureWorker::run(const std::stop_token& stop)
{
    // Its work is ahead of need: frames on screen come first.
    platform::lower_this_thread_priority();
    for (;;) {
        Job job{};
        {
            std::unique_lock lock(mutex_);
            if (!wake_.wait(lock, stop, [&] { return !waiting_.empty() || return_memory_; })) return;  // stopped
            // Pictures first: a slide about to be shown waits for them, nobody for the memory.
            if (waiting_.empty()) {
                // Cleared before unlocking, so a request made during the heap walk sets it again
                // and gets a walk of its own. Unlocked for the walk so that submit() and take()
                // need not wait for it.
                return_memory_ = false;
                lock.unlock();
                platform::return_free_memory();
                continue;
            }
            job = waiting_.front();
            waiting_.pop_front();
            // Set under the same lock as the pop: otherwise wait_until_idle() could find the queue
            // empty and return just before the job's bytes are read.
            decoding_ = true;
        }
        Result result;
        result.tag = job.tag;
        result.decoded = prepare_picture(job.bytes, caps_, result.picture);
        {
            const std::scoped_lock lock(mutex_);
            finished_.push_back(std::move(result));
            decoding_ = false;
        }
        idle_.notify_all();
    }
}

void PictureWorker::wait_until_idle()
{
    std::unique_lock lock(mutex_);
    if (!thread_.joinable()) return;
    // Finished results may still be queued; they no longer need their jobs' bytes.
    idle_.wait(lock, [&] { return waiting_.empty() && !decoding_; });
}

}  // namespace resources
