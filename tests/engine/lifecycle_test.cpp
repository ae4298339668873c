// The component lifecycle: hook order, activation, deferred removal, pause and teardown.
#include <gtest/gtest.h>

#include "common/lifecycle_probe.h"
#include "common/test_world.h"
#include "engine/game_object.h"

namespace {

using Journal = std::vector<std::string>;
using Testing::LifecycleProbe;

std::unique_ptr<Engine::GameObject> TwoProbeTree(Journal& journal) {
    auto root = Engine::GameObject::Create("root");
    root->AddComponent<LifecycleProbe>("a", journal);
    root->CreateChild("child")->AddComponent<LifecycleProbe>("b", journal);
    return root;
}

TEST(Lifecycle, InstantiatedTreeAwakesAfterBuildingThenStartsBeforeFirstUpdate) {
    Testing::TestWorld world;
    Journal journal;
    auto tree = TwoProbeTree(journal);
    EXPECT_TRUE(journal.empty()) << "nothing awakes while the tree is detached";
    world.scene().Instantiate(std::move(tree));
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    journal.clear();
    world.Frames(2);
    EXPECT_EQ(journal, (Journal{"a.Start", "b.Start", "a.Update", "b.Update", "a.Update", "b.Update"}));
}

TEST(Lifecycle, InactiveObjectAwakesOnFirstActivationAndStopsUpdating) {
    Testing::TestWorld world;
    Journal journal;
    auto tree = Engine::GameObject::Create("root");
    tree->SetActive(false);
    auto* probe = tree->AddComponent<LifecycleProbe>("a", journal);
    Engine::GameObject* root = world.scene().Instantiate(std::move(tree));
    world.Frames(1);
    EXPECT_TRUE(journal.empty());
    root->SetActive(true);
    world.Frames(1);
    root->SetActive(false);
    world.Frames(1);
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.OnDisable"}));
    EXPECT_EQ(probe->updates, 1);
}

TEST(Lifecycle, RemovalDuringUpdateIsDeferredToTheEndOfTheFrame) {
    Testing::TestWorld world;
    Journal journal;
    Engine::GameObject* root = world.scene().CreateObject("root");
    auto* killer = root->AddComponent<LifecycleProbe>("killer", journal);
    Engine::GameObject* victimObject = world.scene().CreateObject("victim");
    auto* victim = victimObject->AddComponent<LifecycleProbe>("victim", journal);
    world.Frames(1);
    journal.clear();
    killer->onUpdate = [&] {
        Engine::Scene::Destroy(victimObject);
        // Still in memory within the frame, but already marked.
        EXPECT_TRUE(victim->IsRemoved());
        EXPECT_EQ(victimObject->Name(), "victim");
        killer->onUpdate = nullptr;
    };
    world.Frames(1);
    EXPECT_EQ(journal, (Journal{"killer.Update", "victim.OnDisable", "victim.OnDestroy"}));
    EXPECT_EQ(world.scene().RootCount(), 1u);
}

TEST(Lifecycle, ComponentAddedDuringUpdateStartsNextFrame) {
    Testing::TestWorld world;
    Journal journal;
    Engine::GameObject* root = world.scene().CreateObject("root");
    auto* parent = root->AddComponent<LifecycleProbe>("p", journal);
    world.Frames(1);
    journal.clear();
    parent->onUpdate = [&] {
        root->AddComponent<LifecycleProbe>("late", journal);
        parent->onUpdate = nullptr;
    };
    world.Frames(2);
    EXPECT_EQ(journal, (Journal{"p.Update", "late.Awake", "late.OnEnable", "late.Start", "p.Update",
                                "late.Update"}));
}

TEST(Lifecycle, PauseReachesEveryComponentAndTeardownQuitsAllBeforeDestroyingAny) {
    Testing::TestWorld world;
    Journal journal;
    world.scene().Instantiate(TwoProbeTree(journal));
    world.Frames(1);
    journal.clear();
    world.scene().SendApplicationPause(true);
    world.scene().SendApplicationPause(false);
    world.scene().Teardown();
    EXPECT_EQ(journal, (Journal{"a.Pause", "b.Pause", "a.Resume", "b.Resume", "a.Quit", "b.Quit",
                                "a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"}));
    EXPECT_EQ(world.scene().RootCount(), 0u);
}

TEST(Lifecycle, FindObjectOfTypeSkipsInactiveAndRemovedObjects) {
    Testing::TestWorld world;
    Journal journal;
    Engine::GameObject* hidden = world.scene().CreateObject("hidden");
    hidden->AddComponent<LifecycleProbe>("h", journal);
    hidden->SetActive(false);
    Engine::GameObject* shown = world.scene().CreateObject("shown");
    auto* visible = shown->AddComponent<LifecycleProbe>("v", journal);
    EXPECT_EQ(world.scene().FindObjectOfType<LifecycleProbe>(), visible);
    Engine::Scene::Destroy(shown);
    EXPECT_EQ(world.scene().FindObjectOfType<LifecycleProbe>(), nullptr);
}

TEST(Lifecycle, UnloadKeepsObjectsMarkedToSurviveLoads) {
    Testing::TestWorld world;
    Journal journal;
    Engine::GameObject* kept = world.scene().CreateObject("kept");
    kept->AddComponent<LifecycleProbe>("k", journal);
    world.scene().CreateObject("dropped")->AddComponent<LifecycleProbe>("d", journal);
    world.scene().DontDestroyOnLoad(kept);
    journal.clear();
    world.scene().UnloadSceneObjects();
    EXPECT_EQ(journal, (Journal{"d.OnDisable", "d.OnDestroy"}));
    ASSERT_EQ(world.scene().RootCount(), 1u);
    EXPECT_EQ(world.scene().GetRoot(0), kept);
}

TEST(Lifecycle, WeakReferenceExpiresWithItsTarget) {
    Testing::TestWorld world;
    Journal journal;
    Engine::GameObject* object = world.scene().CreateObject("o");
    Engine::Weak<LifecycleProbe> weak(object->AddComponent<LifecycleProbe>("p", journal));
    Engine::Scene::Destroy(object);
    EXPECT_NE(weak.Get(), nullptr) << "memory lives until the end of the frame";
    EXPECT_EQ(weak.Live(), nullptr);
    world.Frames(1);
    EXPECT_EQ(weak.Get(), nullptr);
}

TEST(Lifecycle, ReparentingUnderAnInactiveParentDisables) {
    Testing::TestWorld world;
    Journal journal;
    Engine::GameObject* closed = world.scene().CreateObject("closed");
    closed->SetActive(false);
    Engine::GameObject* item = world.scene().CreateObject("item");
    item->AddComponent<LifecycleProbe>("i", journal);
    journal.clear();
    item->SetParent(closed);
    EXPECT_EQ(journal, (Journal{"i.OnDisable"}));
    EXPECT_EQ(item->Parent(), closed);
    EXPECT_EQ(world.scene().RootCount(), 1u);
}

}  // namespace
