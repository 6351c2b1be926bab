/*
 * Supplies the matrix and vector arithmetic for 3D transforms. Vectors are rows multiplied from
 * the left, so translation sits in the fourth row and a product applies its left factor first.
 * Angles are in radians, and the view and projection builders are left-handed with depth running
 * from 0 to 1. The functions share no state; the builders start from an identity or a fresh matrix
 * and fill in only the entries that differ.
 */
#include "core/math.h"

#include <cmath>

namespace core {

Matrix Matrix::identity()
{
    Matrix r;
    // Only the diagonal is written, so the other entries rely on a new Matrix starting out as
    // zeros.
    for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
    return r;
}

// Exact comparison with no tolerance: a matrix holding a NaN is unequal even to itself, while 0
// and -0 count as equal.
bool Matrix::operator==(const Matrix& other) const
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (m[i][j] != other.m[i][j]) return false;
        }
    }
    return true;
}

// Transforming by the result equals transforming by a and then by b, so swapping the arguments
// changes the meaning. The product is built in a local, so a caller may assign it back to either
// operand.
Matrix matrix_multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
        }
    }
    return r;
}

Matrix matrix_scaling(float sx, float sy, float sz)
{
    Matrix r = Matrix::identity();
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

Matrix matrix_translation(float x, float y, float z)
{
    Matrix r = Matrix::identity();
    // The fourth row is multiplied by w, so points with w = 1 move and directions with w = 0
    // don't.
    r.m[3][0] = x;
    r.m[3][1] = y;
    r.m[3][2] = z;
    return r;
}

// A positive angle turns +y towards +z: at 90 degrees (0, 1, 0) becomes (0, 0, 1).
Matrix matrix_rotation_x(float angle)
{
    Matrix r = Matrix::identity();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    return r;
}

// A positive angle turns +z towards +x, which is why the signs of the sines are the other way
// round from the x and z rotations.
Matrix matrix_rotation_y(float angle)
{
    Matrix r = Matrix::identity();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    r.m[0][0] = c;
    r.m[0][2] = -s;
    r.m[2][0] = s;
    r.m[2][2] = c;
    return r;
}

// A positive angle turns +x towards +y; the wave and water brushes get their directions by sending
// (1, 0, 0, 0) through this matrix.
Matrix matrix_rotation_z(float angle)
{
    Matrix r = Matrix::identity();
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    return r;
}

// Returns false and leaves out untouched when the determinant is zero, though the determinant is
// still reported if asked for. Only an exact zero is refused, so a nearly singular matrix gives
// very large entries.
bool matrix_inverse(const Matrix& in, Matrix& out, float* determinant)
{
    // Cofactor expansion; the adjugate is divided by the determinant like D3DX does.
    const float* a = &in.m[0][0];
    // The cofactors go into a local array first, already transposed, so in and out may be the same
    // matrix.
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] -
             a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] +
             a[12] * a[7] * a[10];
    inv[8] =
        a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] +
              a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] +
             a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] -
             a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] +
             a[12] * a[3] * a[9];
    inv[13] =
        a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] =
        a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] =
        -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] =
        a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] =
        -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] =
        -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] =
        a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] =
        -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

    // First row of the input times first column of the adjugate. Scaling by (2, 4, 5) gives inv[0]
    // = 20 and det = 40, so the first entry of the inverse is 0.5.
    const float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    if (determinant != nullptr) *determinant = det;
    if (det == 0.0f) return false;
    const float scale = 1.0f / det;
    float* o = &out.m[0][0];
    for (int i = 0; i < 16; ++i) o[i] = inv[i] * scale;
    return true;
}

// Builds the camera's axes and places them in the columns, which inverts the camera's rotation
// because the axes are perpendicular unit vectors. If eye equals at, or up is parallel to the
// view, the normalised vector is zero and the matrix is degenerate.
Matrix matrix_look_at_lh(const Vector3& eye, const Vector3& at, const Vector3& up)
{
    const Vector3 z = vec3_normalize({at.x - eye.x, at.y - eye.y, at.z - eye.z});
    const Vector3 x = vec3_normalize(vec3_cross(up, z));
    // Needs no normalising, since z and x are already perpendicular unit vectors.
    const Vector3 y = vec3_cross(z, x);
    Matrix r = Matrix::identity();
    r.m[0][0] = x.x;
    r.m[1][0] = x.y;
    r.m[2][0] = x.z;
    r.m[0][1] = y.x;
    r.m[1][1] = y.y;
    r.m[2][1] = y.z;
    r.m[0][2] = z.x;
    r.m[1][2] = z.y;
    r.m[2][2] = z.z;
    r.m[3][0] = -vec3_dot(x, eye);
    r.m[3][1] = -vec3_dot(y, eye);
    // With the eye at (0, 0, -5) looking at the origin this is 5, so the origin lands five units
    // in front of the camera.
    r.m[3][2] = -vec3_dot(z, eye);
    return r;
}

// Maps left..right and bottom..top to -1..1 and near..far to 0..1, so no pair may be equal. With
// left 0 and right 800 the scale is 0.0025 and the offset -1, which sends x = 800 to 1. A bottom
// larger than top flips y.
Matrix matrix_ortho_off_center_lh(float left, float right, float bottom, float top, float near_z, float far_z)
{
    Matrix r = Matrix::identity();
    r.m[0][0] = 2.0f / (right - left);
    r.m[1][1] = 2.0f / (top - bottom);
    r.m[2][2] = 1.0f / (far_z - near_z);
    r.m[3][0] = (left + right) / (left - right);
    r.m[3][1] = (top + bottom) / (bottom - top);
    r.m[3][2] = near_z / (near_z - far_z);
    return r;
}

Matrix matrix_perspective_fov_lh(float fov_y, float aspect, float near_z, float far_z)
{
    // Not an identity, because the last diagonal entry has to stay 0 for w to be the view depth
    // alone.
    Matrix r;
    const float y_scale = 1.0f / std::tan(fov_y / 2.0f);
    r.m[0][0] = y_scale / aspect;
    r.m[1][1] = y_scale;
    r.m[2][2] = far_z / (far_z - near_z);
    // Copies view z into w, so the later division by w shrinks distant points. With near 1 and far
    // 100, z = 1 ends at depth 0 and z = 100 at depth 1.
    r.m[2][3] = 1.0f;
    r.m[3][2] = -near_z * far_z / (far_z - near_z);
    return r;
}

Vector4 vec4_transform(const Vector4& v, const Matrix& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3]};
}

Vector3 vec3_transform_coord(const Vector3& v, const Matrix& m)
{
    // The added w of 1 makes the matrix's translation apply to the point.
    const Vector4 r = vec4_transform({v.x, v.y, v.z, 1.0f}, m);
    // D3DX divides unconditionally; a zero w gives infinities like it does.
    const float inv_w = 1.0f / r.w;
    return {r.x * inv_w, r.y * inv_w, r.z * inv_w};
}

float vec3_dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The order of the operands matters: swapping them negates the result, which would mirror the axes
// built by the look-at matrix.
Vector3 vec3_cross(const Vector3& a, const Vector3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }

float vec3_length(const Vector3& v) { return std::sqrt(vec3_dot(v, v)); }

Vector3 vec3_normalize(const Vector3& v)
{
    const float length = vec3_length(v);
    // A zero vector has no direction, and dividing by its length would spread NaNs into whatever
    // is built from it.
    if (length == 0.0f) return {};
    return {v.x / length, v.y / length, v.z / length};
}

}  // namespace core
