/*
 * Keeps the process-wide current device, resource manager and loading sources. The scope objects
 * save the values they replace and put them back when destroyed, so nested scopes have to end in
 * reverse order.
 */
#include "resources/current.h"

namespace resources {
namespace {

// Process-wide, set by the selection of a unit (see the header).
gfx::Device* g_current_device = nullptr;
// Held without ownership, like the device, so whoever sets it must keep it alive while it is
// current.
DS_DocResManager* g_current_manager = nullptr;
// Set only while scene::load_scene_document reads a document (see the header).
std::shared_ptr<ResourceSources> g_loading_sources;

}  // namespace

gfx::Device* current_device() { return g_current_device; }
void set_current_device(gfx::Device* device) { g_current_device = device; }
DS_DocResManager* current_resource_manager() { return g_current_manager; }
void set_current_resource_manager(DS_DocResManager* manager) { g_current_manager = manager; }

CurrentScope::CurrentScope(gfx::Device* device, DS_DocResManager* manager)
    : previous_device_(g_current_device), previous_manager_(g_current_manager)
{
    g_current_device = device;
    g_current_manager = manager;
}

CurrentScope::~CurrentScope()
{
    g_current_device = previous_device_;
    g_current_manager = previous_manager_;
}

// The caller gets a shared reference, which keeps the sources alive even after the scope ends.
std::shared_ptr<ResourceSources> loading_resource_sources() { return g_loading_sources; }

// The outer sources are parked in previous_, so an inner load can pass null to hide them.
LoadingSourcesScope::LoadingSourcesScope(std::shared_ptr<ResourceSources> sources) : previous_(std::move(g_loading_sources))
{
    g_loading_sources = std::move(sources);
}

LoadingSourcesScope::~LoadingSourcesScope() { g_loading_sources = std::move(previous_); }

}  // namespace resources
