// Singleton registration: first wins, duplicates are warned about, lookups fall back to the scene.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "engine/log.h"
#include "framework/singleton_component.h"

namespace Tavik::Testing {

// Registers components of an empty singleton type and checks what lookups return with two
// instances, with none, and with one that is not registered yet. Passing the class to its own base
// gives it a separate instance slot, which outlives any single world; the tests therefore depend
// on a world's end clearing it.
class Manager : public SingletonComponent<Manager> {};

TEST(SingletonComponent, FirstRegistersDuplicateIsWarnedAndLeftUnregistered) {
    ::Testing::TestWorld world;
    // Created before the components, so it catches the warning raised while the second is added.
    Engine::CapturingLog log;
    auto* first = world.scene().CreateObject("a")->AddComponent<Manager>();
    auto* second = world.scene().CreateObject("b")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), first);
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning,
                     "[SingletonComponent] Instance already set for type Tavik.Testing.Manager"));
    EXPECT_FALSE(second->IsRemoved()) << "nothing is destroyed";
}

TEST(SingletonComponent, MissingInstanceWarnsAndAnInstanceEndsWithItsObject) {
    {
        ::Testing::TestWorld world;
        world.scene().CreateObject("a")->AddComponent<Manager>();
        EXPECT_TRUE(Manager::Exists());
    }
    EXPECT_FALSE(Manager::Exists()) << "a freed component is never handed out";
    ::Testing::TestWorld world;
    Engine::CapturingLog log;
    // With nothing in the scene to find, the lookup warns and returns null; it does not create a
    // component.
    EXPECT_EQ(Manager::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(
        Engine::LogLevel::Warning,
        "[SingletonComponent] Returning null instance for component of type Manager."));
}

TEST(SingletonComponent, InstanceBeforeAwakeFindsTheComponentInTheScene) {
    ::Testing::TestWorld world;
    auto tree = Engine::GameObject::Create("m");
    // Keeps the component from registering on Instantiate, so Exists answers false although it is
    // already in the scene.
    tree->SetActive(false);
    auto* manager = tree->AddComponent<Manager>();
    Engine::GameObject* object = world.scene().Instantiate(std::move(tree));
    EXPECT_FALSE(Manager::Exists());
    object->SetActive(true);
    EXPECT_EQ(Manager::Instance(), manager);
}

}  // namespace Tavik::Testing
