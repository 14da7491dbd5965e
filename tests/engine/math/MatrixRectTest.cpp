/*
 * Checks transform matrices and rectangles against small hand-worked cases. The matrix tests build
 * a transform from move, rotation and scale, send points and directions through it, then undo it
 * with the inverse. The rectangle tests fix which edges count as inside and how a negative width
 * is read. Vectors go through Near, while plain edges and stored elements are compared exactly.
 */
#include <gtest/gtest.h>

#include "MathExpect.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Rect.h"

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;
using mathtest::Near;

namespace {

TEST(Matrix4x4Transforms, TrsScalesThenRotatesThenMoves) {
    const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    // forward * 2 = (0, 0, 2), turned right = (2, 0, 0), moved by (1, 2, 3).
    EXPECT_TRUE(Near(m.MultiplyPoint3x4(Vector3::forward), {3, 2, 3}));
    EXPECT_TRUE(Near(m.MultiplyPoint(Vector3::forward), {3, 2, 3}));
    // A direction has no position, so the move by (1, 2, 3) is left out.
    EXPECT_TRUE(Near(m.MultiplyVector(Vector3::forward), {2, 0, 0}));
    // Column-major storage: the translation is the last column.
    EXPECT_EQ(m.m[12], 1.0f);
    // Indices are row, then column: row 1 of the last column is the y of the move.
    EXPECT_EQ(m(1, 3), 2.0f);
    EXPECT_EQ(m.GetColumn(3).z, 3.0f);

    // The right factor acts first: (1, 1, 1) is scaled to (3, 3, 3), then moved to (4, 3, 3). The
    // other order would give (6, 3, 3).
    EXPECT_TRUE(Near(
        (Matrix4x4::Translate({1, 0, 0}) * Matrix4x4::Scale({3, 3, 3})).MultiplyPoint({1, 1, 1}),
        {4, 3, 3}));
    const Quaternion q = Quaternion::Euler(30, 45, 60);
    EXPECT_TRUE(Near(Matrix4x4::Rotate(q).MultiplyVector({1, 2, 3}), q * Vector3{1, 2, 3}));
    EXPECT_TRUE(Near(Matrix4x4::identity.MultiplyPoint({1, 2, 3}), {1, 2, 3}));
}

TEST(Matrix4x4Transforms, InverseUndoesAndSingularGivesZero) {
    // The uneven scale matters: with it, transposing the 3x3 part would not be enough to invert
    // the matrix.
    const Matrix4x4 m = Matrix4x4::TRS({1, -2, 3}, Quaternion::Euler(30, 45, 60), {2, 0.5f, 3});
    EXPECT_TRUE(m * m.inverse() == Matrix4x4::identity);
    EXPECT_TRUE(m.inverse() * m == Matrix4x4::identity);
    EXPECT_TRUE(Near(m.inverse().MultiplyPoint(m.MultiplyPoint({4, 5, 6})), {4, 5, 6}));
    // Rotation and translation leave the determinant alone, so it is the product of the scales: 2
    // * 0.5 * 3 = 3.
    EXPECT_NEAR(m.determinant(), 3.0f, 1e-4);
    EXPECT_TRUE(m.transpose().transpose() == m);

    // A zero scale flattens y, which nothing can undo; the zero matrix is the expected answer.
    EXPECT_TRUE(Matrix4x4::Scale({1, 0, 1}).inverse() == Matrix4x4::zero);

    // A projective matrix: w takes z, so points are divided by their depth.
    Matrix4x4 p = Matrix4x4::identity;
    // Clearing this 1 makes w equal to z alone: (2, 4, 2) has w = 2 and lands on (1, 2, 1). The
    // 3x4 version skips the divide and keeps (2, 4, 2).
    p(3, 3) = 0;
    p(3, 2) = 1;
    EXPECT_TRUE(Near(p.MultiplyPoint({2, 4, 2}), {1, 2, 1}));
    EXPECT_TRUE(Near(p.MultiplyPoint3x4({2, 4, 2}), {2, 4, 2}));
}

TEST(RectTest, EdgesContainmentAndOverlap) {
    const Rect r{10, 20, 30, 40};
    EXPECT_EQ(r.xMin(), 10.0f);
    EXPECT_EQ(r.xMax(), 40.0f);
    EXPECT_EQ(r.yMin(), 20.0f);
    EXPECT_EQ(r.yMax(), 60.0f);
    EXPECT_TRUE(Near(r.center(), {25, 40}));
    EXPECT_TRUE(Near(r.size(), {30, 40}));

    struct Case {
        Vector2 point;
        bool inside;
    };
    // The minimum edges belong to the rectangle and the maximum edges do not, so x = 40 and y = 60
    // are outside.
    const Case cases[] = {{{10, 20}, true},  {{25, 40}, true},    {{40, 40}, false},
                          {{25, 60}, false}, {{9.9f, 40}, false}, {{39.9f, 59.9f}, true}};
    for (const Case& c : cases)
        EXPECT_EQ(r.Contains(c.point), c.inside) << c.point;

    EXPECT_TRUE(r.Overlaps({30, 50, 100, 100}));
    EXPECT_FALSE(r.Overlaps({40, 20, 10, 10}));  // shares only an edge
    EXPECT_FALSE(r.Overlaps({0, 0, 5, 5}));
    // A negative width spans to the left of x.
    const Rect flipped{40, 20, -30, 40};
    EXPECT_EQ(flipped.xMin(), 10.0f);
    EXPECT_TRUE(flipped.Contains({25, 40}));
    EXPECT_TRUE(Rect::MinMaxRect(10, 20, 40, 60) == r);
}

}  // namespace
