// app/register_document_classes.h: every class a scene document can name, registered once.
//
// The application layer is the one place where every document class is known, so the list
// lives here: one line per class, in app/register_document_classes.cpp. Each line gives the
// class, the family whose registry finds it (slides, layers, scene objects) and the name the
// document stores; the entry then serves reading, and the authoring tool's compose and dump
// (document/class_registry.h). Adding a class to the engine is its own files plus that line.
//
// The saver's scene loading, vlx, the tests and the fuzz targets call it before their first
// load; later calls do nothing. Depends on every layer that defines document classes.
// Thread-safe (the first call registers, under the guarantee of a function-local static).
#pragma once

namespace app {

void register_document_classes();

}  // namespace app
