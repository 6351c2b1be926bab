// scene/register_scene_classes.h: registers the scene's document classes by name.
//
// The slide family ("DS_SlideContainer") and the layer family ("DS_2D_Light"). Called once
// by document::register_document_classes(). Start-up only; not thread-safe.
#pragma once

namespace scene {

void register_classes();

}  // namespace scene
