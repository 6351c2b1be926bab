/*
 * Registers a resource with its device core on construction and removes it on destruction while
 * `core_` is still set.
 */
#include "gfx/resource.h"

#include "gfx/device_core.h"

namespace gfx {

Resource::Resource(detail::DeviceCore& core, Pool pool, std::uint32_t usage, bool device_owned)
    : core_(&core), pool_(pool), usage_(usage), device_owned_(device_owned)
{
    core.add(this);
}

Resource::~Resource()
{
    if (core_ != nullptr) core_->remove(this);
}

}  // namespace gfx
