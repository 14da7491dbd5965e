/*
 * Checks the data that drawing relies on, without opening a window: material properties, texture
 * pixels, the mesh and materials of a renderer, blend shape weights and global shader values.
 * Materials store values by name and by kind, and a copy gets its own values while still pointing
 * at the same textures. A plain renderer finds its mesh through the filter on its object, while a
 * skinned one uses its own field. Components and shader globals depend on a live Engine; materials
 * and textures are used here without one.
 */
#include "engine/render/Material.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {
namespace {

TEST(Material, KeepsNamedPropertiesOfEachKind) {
    Material material;
    EXPECT_EQ(material.shader, "toon");
    // White is a fallback and not a stored value, as the next line shows. It also differs from
    // GetColor, which gives black for a name that was not set.
    EXPECT_EQ(material.color(), Color::white);
    EXPECT_FALSE(material.HasProperty("_BaseColor"));

    // The main colour is stored under "_BaseColor", so it can be read back by that name below.
    material.SetColorMain(Color::red);
    material.SetFloat("_Glossiness", 0.25f);
    material.SetVector("_Wind", {1, 0, 2, 0});
    auto texture = std::make_shared<Texture>();
    material.SetTexture("_MainTex", texture);
    // Kinds have their own names.
    material.SetFloat("_BaseColor", 3);

    // Still red, although a float was stored under the same name after the colour.
    EXPECT_EQ(material.color(), Color::red);
    EXPECT_EQ(material.GetColor("_BaseColor"), Color::red);
    EXPECT_FLOAT_EQ(material.GetFloat("_BaseColor"), 3);
    EXPECT_FLOAT_EQ(material.GetFloat("_Glossiness"), 0.25f);
    EXPECT_EQ(material.GetVector("_Wind"), (Vector4{1, 0, 2, 0}));
    EXPECT_EQ(material.GetTexture("_MainTex"), texture);
    // HasProperty looks through all four kinds used here, while HasColor answers for colours
    // alone.
    for (const char* name : {"_BaseColor", "_Glossiness", "_Wind", "_MainTex"})
        EXPECT_TRUE(material.HasProperty(name)) << name;
    EXPECT_TRUE(material.HasColor("_BaseColor"));
    EXPECT_FALSE(material.HasColor("_Glossiness"));

    // Missing properties read neutral.
    EXPECT_FALSE(material.HasProperty("_Missing"));
    EXPECT_EQ(material.GetColor("_Missing"), Color::black);
    EXPECT_FLOAT_EQ(material.GetFloat("_Missing"), 0);
    EXPECT_EQ(material.GetVector("_Missing"), Vector4::zero);
    EXPECT_EQ(material.GetTexture("_Missing"), nullptr);
}

TEST(Material, ACopyChangesIndependently) {
    auto shared = std::make_shared<Material>("unlit");
    shared->name = "Body";
    shared->SetColorMain(Color::blue);
    shared->SetFloat("_Outline", 1);
    auto texture = std::make_shared<Texture>();
    shared->SetTexture("_MainTex", texture);

    // Copies the object and not just the pointer. The writes that follow cover a changed value, a
    // new name and the shader, and none of them may show up in the source.
    auto own = std::make_shared<Material>(*shared);
    own->SetColorMain(Color::green);
    own->SetFloat("_Outline", 2);
    own->SetFloat("_Extra", 5);
    own->shader = "toon";

    EXPECT_EQ(shared->color(), Color::blue);
    EXPECT_FLOAT_EQ(shared->GetFloat("_Outline"), 1);
    EXPECT_FALSE(shared->HasProperty("_Extra"));
    EXPECT_EQ(shared->shader, "unlit");
    EXPECT_EQ(own->color(), Color::green);
    EXPECT_EQ(own->name, "Body");
    // The pixels are shared, not copied.
    EXPECT_EQ(own->GetTexture("_MainTex"), texture);
}

TEST(Texture, ReadsPixelsFromTheLowerLeft) {
    Texture texture;
    texture.width = 2;
    texture.height = 1;
    // Four bytes per pixel, so these eight fill a 2 x 1 image: bytes 0 to 3 are opaque red, bytes
    // 4 to 7 are blue with zero alpha.
    texture.rgba = {255, 0, 0, 255, 0, 0, 255, 0};
    EXPECT_EQ(texture.GetPixel(0, 0), Color::red);
    EXPECT_EQ(texture.GetPixel(1, 0), (Color{0, 0, 1, 0}));
    // Valid columns are 0 and 1; a position outside the image reads as clear.
    EXPECT_EQ(texture.GetPixel(2, 0), Color::clear);
    // Pixel (0, 1) now lies within the stated size, but its data would begin at byte 8, just past
    // the end. The lookup therefore has to check the length of the data as well as the size.
    texture.height = 2;  // more rows than data
    EXPECT_EQ(texture.GetPixel(0, 1), Color::clear);
}

TEST(MeshRenderer, DrawsItsFilterMeshWithItsMaterials) {
    Engine engine;
    GameObject* object = GameObject::Create("crate");
    auto* renderer = object->AddComponent<MeshRenderer>();
    EXPECT_EQ(renderer->mesh(), nullptr);
    EXPECT_EQ(renderer->material(), nullptr);

    auto box = Mesh::Primitive("box");
    object->AddComponent<MeshFilter>()->mesh = box;
    // The filter was added after the renderer and is still found, so component order does not
    // matter.
    EXPECT_EQ(renderer->mesh(), box);

    auto wood = std::make_shared<Material>();
    auto metal = std::make_shared<Material>();
    // Setting a material on an empty list creates slot 0. Setting it again replaces that slot
    // alone, so {wood, metal} becomes {metal, metal} and the size stays 2.
    renderer->SetMaterial(wood);
    renderer->materials.push_back(metal);
    EXPECT_EQ(renderer->material(), wood);
    renderer->SetMaterial(metal);
    ASSERT_EQ(renderer->materials.size(), 2u);
    EXPECT_EQ(renderer->materials[0], metal);

    // Drawing needs both the renderer's own flag and an active object; either one is enough to
    // hide it.
    EXPECT_TRUE(renderer->isDrawn());
    renderer->visible = false;
    EXPECT_FALSE(renderer->isDrawn());
    renderer->visible = true;
    object->SetActive(false);
    EXPECT_FALSE(renderer->isDrawn());
}

TEST(SkinnedMeshRenderer, WeighsOnlyTheMeshBlendShapes) {
    Engine engine;
    // Has to exist before the calls whose messages it counts.
    LogCapture log;
    GameObject* object = GameObject::Create("cat");
    // A different mesh on the same object, to show that the skinned renderer does not fall back to
    // the filter while its own mesh is set.
    object->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("box");
    auto* skinned = object->AddComponent<SkinnedMeshRenderer>();
    auto face = std::make_shared<Mesh>();
    face->blendShapeCount = 3;
    skinned->sharedMesh = face;
    // Its own mesh, not the filter's.
    EXPECT_EQ(skinned->mesh(), face);

    // With three shapes the valid indices are 0 to 2. The writes to 3 and -1 are dropped, and each
    // logs one message.
    skinned->SetBlendShapeWeight(2, 75);
    skinned->SetBlendShapeWeight(3, 50);
    skinned->SetBlendShapeWeight(-1, 50);
    EXPECT_FLOAT_EQ(skinned->GetBlendShapeWeight(2), 75);
    EXPECT_FLOAT_EQ(skinned->GetBlendShapeWeight(0), 0);
    EXPECT_FLOAT_EQ(skinned->GetBlendShapeWeight(3), 0);
    // The count comes after the reads, so reading index 3 must return 0 without adding a third
    // message.
    EXPECT_EQ(log.Count("is not in the mesh"), 2u);
}

TEST(Shader, GlobalsBelongToTheEngine) {
    {
        // The inner scope destroys this engine before the checks below, and the globals have to go
        // with it.
        Engine engine;
        Shader::SetGlobalFloat("_WindStrength", 0.5f);
        Shader::SetGlobalVectorArray("_BendPoints", {{1, 2, 3, 4}, {5, 6, 7, 8}});
        EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_WindStrength"), 0.5f);
        ASSERT_EQ(Shader::GetGlobalVectorArray("_BendPoints").size(), 2u);
        EXPECT_EQ(Shader::GetGlobalVectorArray("_BendPoints")[1], (Vector4{5, 6, 7, 8}));
        ASSERT_NE(Shader::globals(), nullptr);
        // The vector array is kept apart from the floats, so one float is counted.
        EXPECT_EQ(Shader::globals()->floats.size(), 1u);
    }
    EXPECT_EQ(Shader::globals(), nullptr);
    Shader::SetGlobalFloat("_WindStrength", 1);  // no engine: nothing to keep it
    Engine engine;
    // Neither the 0.5 from the first engine nor the 1 set between the two engines may reach the
    // new one.
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_WindStrength"), 0);
    EXPECT_TRUE(Shader::GetGlobalVectorArray("_BendPoints").empty());
}

}  // namespace
}  // namespace engine
