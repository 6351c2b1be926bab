// vlx/foreign_resources.h: a document's module resources that only a module file or a saver
// holds, taken into the document itself.
//
// A Windows saver's document names pictures, effects and meshes by module key and finds many
// of them in the saver file's own resources. Dumping or packing such a document copies those
// into its resource manager as the keys' files, so that the document plays the same on its own.
// Our own resources are left out: every player carries them.
// Depends on stage (resource manager, resource sources), params. Single-threaded.
#pragma once

#include <map>

#include "params/field_visitor.h"
#include "params/file_key.h"

class DS_DocResManager;
namespace resources {
class ResourceSources;
}

namespace vlx {

// `used`: the module keys the document's fields hold, with what each names. A key whose files
// already carry bytes keeps them.
void take_in_foreign_resources(DS_DocResManager& manager, const std::map<params::FileKey, params::KeyKind>& used,
                               resources::ResourceSources& sources);

}  // namespace vlx
