/*
 * Checks a registry that finds shared assets by path and type together. Entries come either from
 * direct registration or from a loader function that is asked when a path is not yet known. The
 * registry belongs to the running engine, so each test creates one before registering anything.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"

namespace enginetest {
namespace {

using namespace engine;

struct Clip {
    std::string file;
};

TEST(Resources, PathsMapToTemplatesAndOtherTypesSeparately) {
    Engine engine;
    Resources::RegisterTemplate("view/HomeView", [] { return GameObject::Create("HomeView"); });
    // The same path as the template above. Both entries must survive, because the type is part of
    // the key.
    Resources::Register("view/HomeView", std::make_shared<Clip>(Clip{"home.ogg"}));

    const auto view = Resources::Load<Template>("view/HomeView");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->name(), "HomeView");
    GameObject* made = Object::Instantiate(view);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->name, "HomeView");
    EXPECT_EQ(Resources::Load<Clip>("view/HomeView")->file, "home.ogg");

    EXPECT_EQ(Resources::Load<Template>("view/Missing"), nullptr);
    EXPECT_EQ(Resources::Load<Clip>("sounds/click"), nullptr);
    EXPECT_TRUE(Resources::Unregister<Clip>("view/HomeView"));
    // The first call removed the entry, so a second one reports that there was nothing to remove.
    EXPECT_FALSE(Resources::Unregister<Clip>("view/HomeView"));
    EXPECT_EQ(Resources::Load<Clip>("view/HomeView"), nullptr);
}

TEST(Resources, ALoaderIsAskedOncePerPath) {
    Engine engine;
    int asked = 0;
    Resources::AddLoader<Clip>([&](std::string_view path) -> std::shared_ptr<Clip> {
        ++asked;
        if (!path.starts_with("sounds/"))
            return nullptr;
        // Drops the seven characters of "sounds/", so "sounds/click" gives "click.ogg".
        return std::make_shared<Clip>(Clip{std::string(path.substr(7)) + ".ogg"});
    });
    const auto first = Resources::Load<Clip>("sounds/click");
    const auto again = Resources::Load<Clip>("sounds/click");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->file, "click.ogg");
    // Compares pointers, not contents: the second load must return the same object.
    EXPECT_EQ(first, again);
    EXPECT_EQ(Resources::Load<Clip>("cat/cat3"), nullptr);
    // One question for "sounds/click", whose repeat is served from the stored result, and one for
    // the path the loader declines.
    EXPECT_EQ(asked, 2);
}

TEST(Resources, EachEngineStartsEmpty) {
    {
        Engine engine;
        Resources::Register("TankEntity", std::make_shared<Clip>());
        EXPECT_NE(Resources::Load<Clip>("TankEntity"), nullptr);
    }
    Engine engine;
    EXPECT_EQ(Resources::Load<Clip>("TankEntity"), nullptr);
}

}  // namespace
}  // namespace enginetest
