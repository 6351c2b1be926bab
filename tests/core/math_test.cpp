// The maths against D3DX's published formulas, written out as the expected matrices.
#include "core/math.h"
#include "gfx/types.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using core::Matrix;

// Compares cell by cell with an absolute tolerance, row index first, so m32 in a failure message
// is the fourth row's third column. EXPECT_NEAR does not stop the test, so one run reports each
// cell that is off.
void expect_matrix(const Matrix& actual, const float (&expected)[4][4], float tolerance = 1e-5f)
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(actual.m[i][j], expected[i][j], tolerance) << "m" << i << j;
    }
}

TEST(Maths, RotationsTurnCounterClockwiseLookingDownTheAxis)
{
    // With row vectors the positive sine lies above the diagonal for x and z, but below it for y.
    const float c = std::cos(0.5f);
    const float s = std::sin(0.5f);
    expect_matrix(core::matrix_rotation_x(0.5f), {{1, 0, 0, 0}, {0, c, s, 0}, {0, -s, c, 0}, {0, 0, 0, 1}});
    expect_matrix(core::matrix_rotation_y(0.5f), {{c, 0, -s, 0}, {0, 1, 0, 0}, {s, 0, c, 0}, {0, 0, 0, 1}});
    expect_matrix(core::matrix_rotation_z(0.5f), {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    // (1, 0, 0) about z by 90 degrees is (0, 1, 0): row vectors, v x M.
    const core::Vector4 v = core::vec4_transform({1, 0, 0, 0}, core::matrix_rotation_z(1.5707964f));
    // A float cannot hold pi / 2 exactly, so the cosine comes out near 4e-8 instead of zero; hence
    // the tolerance.
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
}

TEST(Maths, ScalingTranslationAndMultiplyComposeLeftToRight)
{
    // The left factor acts first. With the factors swapped the scaling would also hit the offsets,
    // and the last row would be (20, 60, 120).
    const Matrix m = core::matrix_scaling(2, 3, 4) * core::matrix_translation(10, 20, 30);
    expect_matrix(m, {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 4, 0}, {10, 20, 30, 1}});
    const core::Vector3 p = core::vec3_transform_coord({1, 1, 1}, m);
    // The point is taken with w = 1, so the offset applies: 1 * 2 + 10 = 12, 1 * 3 + 20 = 23, 1 *
    // 4 + 30 = 34.
    EXPECT_FLOAT_EQ(p.x, 12.0f);
    EXPECT_FLOAT_EQ(p.y, 23.0f);
    EXPECT_FLOAT_EQ(p.z, 34.0f);
}

TEST(Maths, LookAtLeftHanded)
{
    // Eye (0, 0, -1) towards the origin, y up: the layers' 2D view.
    expect_matrix(core::matrix_look_at_lh({0, 0, -1}, {0, 0, 0}, {0, 1, 0}), {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 1, 1}});
    // Eye (0, 120, 0) looking down, up (0, 0, 1): z axis (0, -1, 0), x = up x z = (1, 0, 0),
    // y = z x x = (0, 0, 1); the translation row is minus each axis dotted with the eye.
    const Matrix m = core::matrix_look_at_lh({0, 120, 0}, {0, 0, 0}, {0, 0, 1});
    expect_matrix(m, {{1, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {0, 0, 120, 1}});
}

TEST(Maths, OrthoOffCenterMapsPixelsWithYDown)
{
    // left 0, right 1280, bottom 1024, top 0, near -5000, far 5000.
    const Matrix m = core::matrix_ortho_off_center_lh(0, 1280, 1024, 0, -5000, 5000);
    // The depth scale is 1 / (5000 + 5000) = 0.0001, so the default tolerance of 0.00001 would let
    // a ten percent error through.
    expect_matrix(m, {{2.0f / 1280, 0, 0, 0}, {0, -2.0f / 1024, 0, 0}, {0, 0, 1.0f / 10000, 0}, {-1, 1, 0.5f, 1}}, 1e-6f);
    const core::Vector3 corner = core::vec3_transform_coord({1280, 1024, 0}, m);
    EXPECT_NEAR(corner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(corner.y, -1.0f, 1e-6f);
}

TEST(Maths, PerspectiveFovHasDepthZeroToOne)
{
    const float fov = 3.14159265f / 4.0f;
    const float y = 1.0f / std::tan(fov / 2.0f);
    const Matrix m = core::matrix_perspective_fov_lh(fov, 1.5f, 1.0f, 3000.0f);
    // The 1 in the third row copies z into w, and vec3_transform_coord divides by it: z = 3000
    // gives (3000 * 3000 - 3000) / 2999 = 3000, and over w = 3000 that is 1.
    expect_matrix(m, {{y / 1.5f, 0, 0, 0}, {0, y, 0, 0}, {0, 0, 3000.0f / 2999.0f, 1}, {0, 0, -3000.0f / 2999.0f, 0}});
    EXPECT_NEAR(core::vec3_transform_coord({0, 0, 1}, m).z, 0.0f, 1e-6f);
    EXPECT_NEAR(core::vec3_transform_coord({0, 0, 3000}, m).z, 1.0f, 1e-5f);
}

TEST(Maths, InverseUndoesAndSingularMatricesHaveNone)
{
    const Matrix eye = core::matrix_rotation_x(-1.5707964f) * core::matrix_translation(0, 120, 0);
    Matrix inverse;
    float det = 0.0f;
    ASSERT_TRUE(core::matrix_inverse(eye, inverse, &det));
    EXPECT_NEAR(det, 1.0f, 1e-5f);
    expect_matrix(eye * inverse, {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    Matrix untouched = Matrix::identity();
    // A zero scale on one axis makes the determinant 0. det still holds about 1 from the call
    // above, so the checks below show that a refused inverse writes det but leaves the output
    // matrix as it was.
    EXPECT_FALSE(core::matrix_inverse(core::matrix_scaling(1, 0, 1), untouched, &det));
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(untouched, Matrix::identity());
}

TEST(Maths, NormalizeLeavesTheZeroVectorAlone)
{
    const core::Vector3 n = core::vec3_normalize({3, 0, 4});
    EXPECT_FLOAT_EQ(n.x, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    // Dividing by the length 0 would give NaN, and NaN compares unequal to 0.
    const core::Vector3 zero = core::vec3_normalize({0, 0, 0});
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    EXPECT_EQ(zero.z, 0.0f);
}

TEST(Maths, VertexFormatStrides)
{
    EXPECT_EQ(gfx::fvf_stride(gfx::fvf::pt), 20u);
    EXPECT_EQ(gfx::fvf_stride(gfx::fvf::rhw_d), 20u);
    EXPECT_EQ(gfx::fvf_stride(gfx::fvf::rhw_dt), 28u);
    EXPECT_EQ(gfx::fvf_stride(gfx::fvf::pct), 24u);
    EXPECT_EQ(gfx::fvf_stride(gfx::fvf::pnt), 32u);
    EXPECT_EQ(gfx::fvf_stride(gfx::fvf::pndt), 36u);
    EXPECT_EQ(gfx::fvf_stride(gfx::fvf::pt2), 28u);
    EXPECT_EQ(gfx::fvf_stride(gfx::fvf::pd), 16u);
    // 12 bytes of position plus three floats for coordinate set 0; with two floats the stride
    // would be 20.
    EXPECT_EQ(gfx::fvf_stride(gfx::fvf::xyz | gfx::fvf::tex1 | gfx::fvf::texcoord_size3(0)), 24u);
    EXPECT_EQ(gfx::fvf_stride(gfx::fvf::tex1), 0u);  // no position
}

}  // namespace
