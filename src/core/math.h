// core/math.h: vectors and 4x4 matrices with the semantics of the D3DX 9 maths library.
//
// Row vectors multiplied on the left (v' = v x M), left-handed coordinates, m[3][0..2] holds the
// translation, matrices compose left to right (world x view x projection). Every function gives
// the same result as its D3DX namesake, including the degenerate cases (a singular matrix has
// no inverse; normalising a zero vector gives zero). Computation is in single precision, as
// D3DX does.
//
// Depends on nothing but the standard library. Pure functions; safe on any thread.
#pragma once

namespace core {

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// m[row][column]; row 3 is the translation row.
struct Matrix {
    float m[4][4] = {};

    [[nodiscard]] static Matrix identity();
    [[nodiscard]] bool operator==(const Matrix& other) const;
};

// D3DXMatrixMultiply: a x b (a applied first).
[[nodiscard]] Matrix matrix_multiply(const Matrix& a, const Matrix& b);
[[nodiscard]] inline Matrix operator*(const Matrix& a, const Matrix& b) { return matrix_multiply(a, b); }

[[nodiscard]] Matrix matrix_scaling(float sx, float sy, float sz);
[[nodiscard]] Matrix matrix_translation(float x, float y, float z);
// Rotations by an angle in radians, counter-clockwise looking down the axis towards the origin
// in a left-handed frame (D3DXMatrixRotationX/Y/Z).
[[nodiscard]] Matrix matrix_rotation_x(float angle);
[[nodiscard]] Matrix matrix_rotation_y(float angle);
[[nodiscard]] Matrix matrix_rotation_z(float angle);

// D3DXMatrixInverse: false (and out untouched) when the matrix is singular; the determinant
// is stored when wanted.
[[nodiscard]] bool matrix_inverse(const Matrix& in, Matrix& out, float* determinant = nullptr);

// D3DXMatrixLookAtLH, D3DXMatrixOrthoOffCenterLH, D3DXMatrixPerspectiveFovLH (depth 0..1).
[[nodiscard]] Matrix matrix_look_at_lh(const Vector3& eye, const Vector3& at, const Vector3& up);
[[nodiscard]] Matrix matrix_ortho_off_center_lh(float left, float right, float bottom, float top, float near_z, float far_z);
[[nodiscard]] Matrix matrix_perspective_fov_lh(float fov_y, float aspect, float near_z, float far_z);

// D3DXVec3TransformCoord: (x, y, z, 1) x M divided by the resulting w.
[[nodiscard]] Vector3 vec3_transform_coord(const Vector3& v, const Matrix& m);
// D3DXVec4Transform: v x M.
[[nodiscard]] Vector4 vec4_transform(const Vector4& v, const Matrix& m);
// D3DXVec3Normalize: v / |v|, or the zero vector when |v| is 0.
[[nodiscard]] Vector3 vec3_normalize(const Vector3& v);

[[nodiscard]] float vec3_dot(const Vector3& a, const Vector3& b);
[[nodiscard]] Vector3 vec3_cross(const Vector3& a, const Vector3& b);
[[nodiscard]] float vec3_length(const Vector3& v);

}  // namespace core
