// document/register_classes.h: the one place where every document class gets registered.
//
// register_document_classes() calls each folder's registration function once (later calls do
// nothing). The document loader calls it before reading, so a program never loads with an
// empty registry; tools and tests may call it earlier. A folder that adds classes adds one
// line to it (see the .cpp).
// Depends on nothing but the folders it names. Call from one thread (start-up).
#pragma once

namespace document {

void register_document_classes();

}  // namespace document
