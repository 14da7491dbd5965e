/*
 * Checks the built-in primitive meshes against a table of expected bounds and surface areas. For
 * each shape, the vertex data is checked first, and then a pass over the triangles adds up the
 * area and compares each face with its vertex normals and with the side it should look to. Further
 * tests cover the sphere's radius, the independence of two meshes of the same name, and unknown
 * names.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>

#include "engine/core/Mathf.h"

namespace engine {
namespace {

struct Shape {
    const char* name;
    Vector3 min;
    Vector3 max;
    // The exact area of the ideal surface. For the cylinder, with radius 0.5 and height 2, the
    // side is 2 pi and the two caps add 0.5 pi, giving 2.5 pi.
    float area;
    // Convex and closed: every face looks away from the centre. Otherwise every face looks
    // along `facing`.
    bool closed;
    Vector3 facing;
};

const Shape kShapes[] = {
    {"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 6.0f, true, {}},
    {"sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, Mathf::PI, true, {}},
    {"cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 2.5f * Mathf::PI, true, {}},
    {"capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 2.0f * Mathf::PI, true, {}},
    // Base pi r^2, side pi r times the slant height.
    {"cone",
     {-0.5f, 0, -0.5f},
     {0.5f, 1, 0.5f},
     Mathf::PI * 0.25f + Mathf::PI * 0.5f * std::sqrt(1.25f),
     true,
     {}},
    {"plane", {-5, 0, -5}, {5, 0, 5}, 100.0f, false, Vector3::up},
    {"quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, 1.0f, false, Vector3::back},
};

TEST(MeshPrimitive, BuildsWellFormedShapesOfUnitSize) {
    for (const Shape& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        const auto mesh = Mesh::Primitive(shape.name);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->primitive, shape.name);
        // These sizes are asserted because the triangle loop uses vertex indices to read normals
        // too, and reads three indices at a time.
        ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
        ASSERT_EQ(mesh->uv.size(), mesh->vertices.size());
        ASSERT_FALSE(mesh->triangles.empty());
        ASSERT_EQ(mesh->triangles.size() % 3, 0u);

        const Vector3 low = mesh->boundsMin();
        const Vector3 high = mesh->boundsMax();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(low[axis], shape.min[axis], 1e-4f) << "axis " << axis;
            EXPECT_NEAR(high[axis], shape.max[axis], 1e-4f) << "axis " << axis;
        }
        for (const Vector3& normal : mesh->normals)
            EXPECT_NEAR(normal.magnitude(), 1, 1e-4f);
        for (const Vector2& uv : mesh->uv) {
            EXPECT_TRUE(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1);
        }

        // The middle of the bounds lies inside each closed shape, so the direction from it to a
        // face's centre points outward.
        const Vector3 centre = (low + high) * 0.5f;
        float area = 0;
        int wrong = 0;
        for (std::size_t i = 0; i < mesh->triangles.size(); i += 3) {
            const int ia = mesh->triangles[i];
            const int ib = mesh->triangles[i + 1];
            const int ic = mesh->triangles[i + 2];
            // The range is checked before the casts, since a negative index would turn into a huge
            // unsigned one.
            ASSERT_TRUE(ia >= 0 && ib >= 0 && ic >= 0 && ia < mesh->vertexCount() &&
                        ib < mesh->vertexCount() && ic < mesh->vertexCount());
            const Vector3 a = mesh->vertices[static_cast<std::size_t>(ia)];
            const Vector3 b = mesh->vertices[static_cast<std::size_t>(ib)];
            const Vector3 c = mesh->vertices[static_cast<std::size_t>(ic)];
            // Clockwise seen from the front, so this points out of the front.
            const Vector3 cross = Vector3::Cross(b - a, c - a);
            // The length of the cross product is twice the triangle's area. Near zero it has no
            // usable direction, and the winding test below would mean nothing.
            ASSERT_GT(cross.magnitude(), 1e-7f) << "degenerate triangle " << i / 3;
            area += cross.magnitude() * 0.5f;
            const Vector3 face = cross.normalized();
            // The sum is not normalised, because only the sign of its dot product is used.
            const Vector3 shading = mesh->normals[static_cast<std::size_t>(ia)] +
                                    mesh->normals[static_cast<std::size_t>(ib)] +
                                    mesh->normals[static_cast<std::size_t>(ic)];
            const Vector3 outward = shape.closed ? (a + b + c) / 3.0f - centre : shape.facing;
            // The first test catches winding that disagrees with the normals; the second catches a
            // face where both point inward together.
            if (Vector3::Dot(face, shading) <= 0 || Vector3::Dot(face, outward) <= 0)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "faces wound the wrong way";
        // Round shapes are polygons, a little smaller than the true surface.
        EXPECT_NEAR(area, shape.area, shape.area * 0.03f);
        // Flat faces with their corners on a convex surface cannot exceed its area, so the upper
        // limit leaves room only for rounding. It also catches triangles that are listed twice.
        EXPECT_LE(area, shape.area * 1.0001f);
    }
}

TEST(MeshPrimitive, SphereLiesOnItsRadius) {
    const auto sphere = Mesh::Primitive("sphere");
    for (std::size_t i = 0; i < sphere->vertices.size(); ++i) {
        EXPECT_NEAR(sphere->vertices[i].magnitude(), 0.5f, 1e-5f);
        // The sphere is centred on the origin, so each normal must match the direction of its
        // vertex.
        EXPECT_NEAR(Vector3::Dot(sphere->normals[i], sphere->vertices[i].normalized()), 1, 1e-4f);
    }
}

TEST(MeshPrimitive, EachCallIsANewMeshAndUnknownNamesGiveNone) {
    const auto a = Mesh::Primitive("box");
    const auto b = Mesh::Primitive("box");
    a->vertices.clear();
    // Six faces with four vertices each: corners are not shared, as each face needs its own
    // normal. Two triangles per face give 6 * 2 * 3 = 36 indices.
    EXPECT_EQ(b->vertexCount(), 24);
    EXPECT_EQ(b->triangles.size(), 36u);
    EXPECT_EQ(Mesh::Primitive("teapot"), nullptr);
    EXPECT_EQ(Mesh::Primitive(""), nullptr);
    // A mesh without vertices reports zero bounds.
    EXPECT_EQ(Mesh().boundsMin(), Vector3::zero);
}

}  // namespace
}  // namespace engine
