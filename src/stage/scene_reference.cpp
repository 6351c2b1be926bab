#include "stage/scene_reference.h"

namespace stage {
namespace {

// Process-wide; written by the layer whose size was set last.
SceneReference g_reference;

}  // namespace

const SceneReference& scene_reference() { return g_reference; }
void set_scene_reference(const SceneReference& reference) { g_reference = reference; }

}  // namespace stage
