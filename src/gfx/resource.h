// gfx/resource.h: what every device resource shares: its pool, its device, its registration.
//
// A resource registers with the device that made it, so the device can refuse a reset while
// default-pool resources are alive, drop its bindings of a resource that goes away, and free
// the GL objects of resources that outlive it (they then report device_lost on every call).
// Resources are held by std::shared_ptr; the device never keeps one alive through a binding.
//
// Depends on gfx/types.h. Threading: the thread of the device, like every device call.
#pragma once

#include "gfx/types.h"

#include <cstddef>
#include <cstdint>

namespace gfx {

namespace detail {
class DeviceCore;
}

class Resource {
public:
    virtual ~Resource();
    Resource(const Resource&) = delete;
    Resource& operator=(const Resource&) = delete;

    [[nodiscard]] Pool pool() const { return pool_; }
    [[nodiscard]] std::uint32_t usage() const { return usage_; }
    // False once the device that made the resource is gone.
    [[nodiscard]] bool alive() const { return core_ != nullptr; }

protected:
    Resource(detail::DeviceCore& core, Pool pool, std::uint32_t usage, bool device_owned);
    [[nodiscard]] detail::DeviceCore* core() const { return core_; }

private:
    friend class detail::DeviceCore;
    // Frees the GL objects while the device's context is current; called by the device when it
    // is destroyed before the resource.
    virtual void release_gl() noexcept = 0;
    // Lets go of the GL programs the resource holds that were not drawn with since the device's
    // draw count was `draw`, to be made again when next drawn with; how many went. Only shader
    // programs hold any.
    virtual std::size_t release_programs_unused_since(std::uint64_t /*draw*/) noexcept { return 0; }

    detail::DeviceCore* core_;
    Pool pool_;
    std::uint32_t usage_;
    bool device_owned_;  // the back buffer and automatic depth surface do not block a reset
};

}  // namespace gfx
