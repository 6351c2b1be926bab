// resources/current.h: the current device and the current resource manager.
//
// The scene code draws with "the current device" and resolves every file link through "the
// current resource manager". Both are process-wide and name the unit (monitor) that was
// selected last: the application sets them when it selects a unit, the document loader sets
// the manager when it reads one, and vlx sets them for its headless device. Every piece of
// scene code runs between one selection and the next, on the one thread that renders.
//
// A third item lives only for the span of one load: the resource sources (a played saver's
// resources, module folders) that the manager being read resolves module keys against. The
// document loader makes the manager itself, so this is how the sources reach it.
//
// Depends on nothing (forward declarations only). Not thread-safe by design: one render
// thread.
#pragma once

#include <memory>

namespace gfx {
class Device;
}
class DS_DocResManager;

namespace resources {

class ResourceSources;

// Null until a unit is selected; scene code that finds no device draws nothing.
[[nodiscard]] gfx::Device* current_device();
void set_current_device(gfx::Device* device);

// Null until a document is read; lookups through a null manager give empty results.
[[nodiscard]] DS_DocResManager* current_resource_manager();
void set_current_resource_manager(DS_DocResManager* manager);

// Selects both for the span of a scope and restores what was current before (tools, tests).
class CurrentScope {
public:
    CurrentScope(gfx::Device* device, DS_DocResManager* manager);
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    gfx::Device* previous_device_;
    DS_DocResManager* previous_manager_;
};

// The sources for a manager made now; null outside a load (a manager then takes the program's
// own resources and modules beside the program).
[[nodiscard]] std::shared_ptr<ResourceSources> loading_resource_sources();

// Sets the loading sources for the span of a scope (scene::load_scene_document).
class LoadingSourcesScope {
public:
    explicit LoadingSourcesScope(std::shared_ptr<ResourceSources> sources);
    ~LoadingSourcesScope();
    LoadingSourcesScope(const LoadingSourcesScope&) = delete;
    LoadingSourcesScope& operator=(const LoadingSourcesScope&) = delete;

private:
    std::shared_ptr<ResourceSources> previous_;
};

}  // namespace resources
