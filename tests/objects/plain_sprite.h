// The smallest concrete sprite description: the shared description levels and nothing else,
// for tests of those levels' records, clocks, rectangles and descriptions.
#pragma once

#include <memory>

#include "objects/ds_base_sprite_prop.h"

namespace objects_test {

class PlainSprite final : public DS_BaseSpriteProp {
public:
    PlainSprite() = default;
    PlainSprite(const PlainSprite&) = default;
    std::unique_ptr<DS_ABObj> create_render_object() const override { return nullptr; }
    std::unique_ptr<DS_ABObj_Constructor> clone() const override { return std::make_unique<PlainSprite>(*this); }
};

}  // namespace objects_test
