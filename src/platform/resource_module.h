// platform/resource_module.h: one interface for every place resources come from.
//
// What it does: names the lookup that the program's own resources, a Windows saver's
// resources and a module file beside it share: the bytes of (type, id), where the type is one
// of `resource_types` ("DDS", "RCDATA", ...). The resource manager asks a chain of these in
// the order the module-key rules give.
// Depends on the standard library. Threading: implementations are read-only once made.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

class ResourceModule {
public:
    virtual ~ResourceModule() = default;

    // The bytes of resource (type, id), valid while the module lives; empty when it has none.
    [[nodiscard]] virtual std::span<const std::byte> find(std::string_view type, std::uint32_t id) const = 0;
};

}  // namespace platform
