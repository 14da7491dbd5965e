// Blend shapes: offsets weighed 0..100 into the drawn mesh, blended once per change; meshes
// put together from posed parts whose shapes pose them anew.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshAssembly.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace {

// Two vertices; shape 0 lifts the first by 2 and turns its normal sideways, shape 1 moves the
// second along x, shape 2 is declared without data.
std::shared_ptr<Mesh> TwoPoints() {
    auto mesh = std::make_shared<Mesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}};
    mesh->normals = {Vector3::up, Vector3::up};
    mesh->uv = {{0, 0}, {1, 0}};
    mesh->triangles = {0, 1, 0};
    mesh->blendShapes = {{"lift", {{0, 2, 0}, {0, 0, 0}}, {{1, -1, 0}, {0, 0, 0}}},
                         {"slide", {{0, 0, 0}, {4, 0, 0}}, {}}};
    mesh->blendShapeCount = 3;
    return mesh;
}

TEST(MeshBlend, AddsEachShapeAtItsWeight) {
    const auto mesh = TwoPoints();
    struct Case {
        std::vector<float> weights;
        Vector3 first;
        Vector3 second;
        Vector3 firstNormal;
    };
    const Case cases[] = {
        {{}, {0, 0, 0}, {1, 0, 0}, Vector3::up},
        {{50}, {0, 1, 0}, {1, 0, 0}, Vector3{0.5f, 0.5f, 0}.normalized()},
        {{100, 25}, {0, 2, 0}, {2, 0, 0}, Vector3::right},
        {{0, -50, 80}, {0, 0, 0}, {-1, 0, 0}, Vector3::up},  // shape 2 has nothing to add
    };
    for (const Case& c : cases) {
        Mesh out;
        mesh->Blend(c.weights, out);
        SCOPED_TRACE(testing::PrintToString(c.weights));
        EXPECT_EQ(out.vertices[0], c.first);
        EXPECT_EQ(out.vertices[1], c.second);
        EXPECT_EQ(out.normals[0], c.firstNormal);
        EXPECT_EQ(out.normals[1], Vector3::up);
        EXPECT_EQ(out.triangles, mesh->triangles);
        EXPECT_EQ(out.uv.size(), 2u);
        EXPECT_TRUE(out.blendShapes.empty());
    }
    // Offsets that do not cover every vertex are left out rather than read past.
    mesh->blendShapes[1].deltaVertices.pop_back();
    Mesh out;
    mesh->Blend({0, 100}, out);
    EXPECT_EQ(out.vertices[1], Vector3(1, 0, 0));
}

TEST(SkinnedMeshRenderer, DrawsTheBlendedMeshAndBlendsOncePerChange) {
    Engine engine;
    auto* skinned = GameObject::Create("cat")->AddComponent<SkinnedMeshRenderer>();
    skinned->sharedMesh = TwoPoints();
    // Nothing weighed: the shared mesh itself, no blend.
    EXPECT_EQ(skinned->mesh(), skinned->sharedMesh);
    skinned->SetBlendShapeWeight(2, 100);  // a shape without data moves nothing either
    EXPECT_EQ(skinned->mesh(), skinned->sharedMesh);
    EXPECT_EQ(skinned->blendCount(), 0);

    skinned->SetBlendShapeWeight(0, 50);
    const std::shared_ptr<Mesh> drawn = skinned->mesh();
    ASSERT_NE(drawn, skinned->sharedMesh);
    EXPECT_EQ(drawn->vertices[0], Vector3(0, 1, 0));
    EXPECT_EQ(skinned->blendCount(), 1);
    const std::uint64_t revision = drawn->revision;
    // Drawn again and again, or given the weight it has: no new blend, no new upload.
    skinned->mesh();
    skinned->SetBlendShapeWeight(0, 50);
    EXPECT_EQ(skinned->mesh(), drawn);
    EXPECT_EQ(skinned->blendCount(), 1);
    EXPECT_EQ(drawn->revision, revision);

    // Two changes before the next draw: one blend, with both.
    skinned->SetBlendShapeWeight(0, 100);
    skinned->SetBlendShapeWeight(1, 25);
    EXPECT_EQ(skinned->mesh(), drawn);
    EXPECT_EQ(skinned->blendCount(), 2);
    EXPECT_EQ(drawn->vertices[0], Vector3(0, 2, 0));
    EXPECT_EQ(drawn->vertices[1], Vector3(2, 0, 0));
    EXPECT_GT(drawn->revision, revision);

    // A changed shared mesh (replaced, or changed in place with its revision bumped) is
    // blended again at the weights held.
    skinned->sharedMesh->vertices[0] = {5, 0, 0};
    ++skinned->sharedMesh->revision;
    EXPECT_EQ(skinned->mesh()->vertices[0], Vector3(5, 2, 0));
    skinned->sharedMesh = TwoPoints();
    EXPECT_EQ(skinned->mesh()->vertices[0], Vector3(0, 2, 0));
    EXPECT_EQ(skinned->blendCount(), 4);

    // Back to no weight: the shared mesh again.
    skinned->SetBlendShapeWeight(0, 0);
    skinned->SetBlendShapeWeight(1, 0);
    EXPECT_EQ(skinned->mesh(), skinned->sharedMesh);
}

TEST(MeshAssembly, PlacesPartsAndPosesThemAnewInItsShapes) {
    Mesh point;
    point.vertices = {{0, 1, 0}};
    point.normals = {Vector3::up};
    point.uv = {{1, 1}};
    point.triangles = {0, 0, 0};

    MeshAssembly assembly;
    assembly.AddPart("still", point, {});
    assembly.AddPart("ear", point, {{1, 0, 0}, Quaternion::identity, {1, 2, 1}},
                     {0.5f, 0, 1, 0.25f});
    // The ear turned a quarter about z: its tip (0, 2) goes to (-2, 0), its normal with it.
    std::string missing;
    ASSERT_TRUE(assembly.AddBlendShape(
        "folded", {{"ear", {{1, 0, 0}, Quaternion::Euler(0, 0, 90), {1, 2, 1}}}}, missing));
    EXPECT_FALSE(assembly.AddBlendShape("broken", {{"tail", {}}}, missing));
    EXPECT_EQ(missing, "tail");

    const std::shared_ptr<Mesh> mesh = assembly.Build();
    ASSERT_EQ(mesh->vertexCount(), 2);
    EXPECT_EQ(mesh->vertices[1], Vector3(1, 2, 0));
    EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 0, 0, 1, 1, 1}));
    EXPECT_FLOAT_EQ(mesh->uv[1].x, 1.0f);
    EXPECT_FLOAT_EQ(mesh->uv[1].y, 0.25f);
    ASSERT_EQ(mesh->blendShapeCount, 1);
    EXPECT_EQ(mesh->blendShapes[0].name, "folded");

    Mesh folded;
    mesh->Blend({100}, folded);
    EXPECT_EQ(folded.vertices[0], Vector3(0, 1, 0));
    EXPECT_EQ(folded.vertices[1], Vector3(-1, 0, 0));
    EXPECT_EQ(folded.normals[1], Vector3::left);
    Mesh halfway;
    mesh->Blend({50}, halfway);
    EXPECT_EQ(halfway.vertices[1], Vector3(0, 1, 0));
}

}  // namespace
}  // namespace engine
