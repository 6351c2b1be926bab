// params/vector3.h: the three-float value of position parameters (the quad's corners).
//
// Compared component by component. Wire form: float x, y, z.
// Depends on the standard library only.
#pragma once

namespace params {

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    friend bool operator==(const Vector3&, const Vector3&) = default;
};

}  // namespace params
