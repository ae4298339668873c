// The component lifecycle: hook order, activation, deferred removal, pause and teardown.
#include <gtest/gtest.h>

#include "common/lifecycle_probe.h"
#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/log.h"

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace {

using Journal = std::vector<std::string>;
using Testing::LifecycleProbe;

// Runs probe components through a scene and compares the hook calls they append to a shared
// journal with the exact order expected. Many tests build objects, step a frame so that Awake,
// OnEnable and Start are over, clear the journal and then record one change. Removal asked for
// during a frame marks objects at once and frees them when the frame ends, so tests look at both
// moments. The later tests change the scene from inside hooks. This helper gives a detached parent
// with probe "a" and a child with probe "b".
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
    // Joining the scene wakes the tree parent first, and each component is enabled right after its
    // own Awake, before the child awakes.
    world.scene().Instantiate(std::move(tree));
    EXPECT_EQ(journal, (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
    journal.clear();
    world.Frames(2);
    // Both Starts come before the first Update, and the second frame does not repeat them.
    EXPECT_EQ(journal,
              (Journal{"a.Start", "b.Start", "a.Update", "b.Update", "a.Update", "b.Update"}));
}

TEST(Lifecycle, InactiveObjectAwakesOnFirstActivationAndStopsUpdating) {
    Testing::TestWorld world;
    Journal journal;
    auto tree = Engine::GameObject::Create("root");
    tree->SetActive(false);
    // The raw pointer stays good after the tree is moved into the scene, because the move hands
    // over ownership and leaves the object where it is.
    auto* probe = tree->AddComponent<LifecycleProbe>("a", journal);
    Engine::GameObject* root = world.scene().Instantiate(std::move(tree));
    world.Frames(1);
    EXPECT_TRUE(journal.empty());
    root->SetActive(true);
    world.Frames(1);
    root->SetActive(false);
    world.Frames(1);
    // The first frame leaves no trace, as an inactive object does not even awake. The last frame
    // adds no Update after OnDisable.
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
    // The victim comes after the killer but has no Update here: the mark alone takes it out of the
    // rest of the frame. Its OnDisable and OnDestroy follow within the same frame.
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
        // Without this the second frame would add another probe.
        parent->onUpdate = nullptr;
    };
    world.Frames(2);
    // Awake and OnEnable run inside AddComponent, in the middle of the frame. Start waits for the
    // next frame, where it comes before any Update, even that of the older component.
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
    // Quit reaches both probes before the first OnDisable, so a component can still use the others
    // when told to quit. After that each one is disabled and destroyed in turn.
    EXPECT_EQ(journal, (Journal{"a.Pause", "b.Pause", "a.Resume", "b.Resume", "a.Quit", "b.Quit",
                                "a.OnDisable", "a.OnDestroy", "b.OnDisable", "b.OnDestroy"}));
    EXPECT_EQ(world.scene().RootCount(), 0u);
}

TEST(Lifecycle, FindObjectOfTypeSkipsInactiveAndRemovedObjects) {
    Testing::TestWorld world;
    Journal journal;
    Engine::GameObject* hidden = world.scene().CreateObject("hidden");
    hidden->AddComponent<LifecycleProbe>("h", journal);
    // The hidden object was created first, so a search that ignored activity would return its
    // probe.
    hidden->SetActive(false);
    Engine::GameObject* shown = world.scene().CreateObject("shown");
    auto* visible = shown->AddComponent<LifecycleProbe>("v", journal);
    EXPECT_EQ(world.scene().FindObjectOfType<LifecycleProbe>(), visible);
    Engine::Scene::Destroy(shown);
    // No frame has run since Destroy, so the object is still in memory. The search has to look at
    // the removal mark.
    EXPECT_EQ(world.scene().FindObjectOfType<LifecycleProbe>(), nullptr);
}

TEST(Lifecycle, UnloadKeepsObjectsMarkedToSurviveLoads) {
    Testing::TestWorld world;
    Journal journal;
    Engine::GameObject* kept = world.scene().CreateObject("kept");
    kept->AddComponent<LifecycleProbe>("k", journal);
    world.scene().CreateObject("dropped")->AddComponent<LifecycleProbe>("d", journal);
    world.scene().DontDestroyOnLoad(kept);
    // Drops the Awake and OnEnable entries, so that any entry from "k" after the unload would show
    // as a failure.
    journal.clear();
    world.scene().UnloadSceneObjects();
    // Outside a frame the unload acts at once, with no frame needed to finish it.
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
    // Live turns null as soon as the target is marked removed, while Get follows the memory. Code
    // that wants a usable component needs Live.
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
    // The item was active until now, so its Awake and OnEnable are already recorded.
    journal.clear();
    item->SetParent(closed);
    // OnDisable runs inside SetParent, without waiting for a frame.
    EXPECT_EQ(journal, (Journal{"i.OnDisable"}));
    EXPECT_EQ(item->Parent(), closed);
    // The item is now a child, which leaves closed as the one root.
    EXPECT_EQ(world.scene().RootCount(), 1u);
}

// Each step changes one thing after every object's answer was asked for, so an answer kept from
// before the change would show.
TEST(Lifecycle, ActiveInHierarchyFollowsEveryActivationAndMove) {
    Testing::TestWorld world;
    Engine::GameObject* top = world.scene().CreateObject("top");
    Engine::GameObject* middle = top->CreateChild("middle");
    Engine::GameObject* leaf = middle->CreateChild("leaf");
    Engine::GameObject* other = world.scene().CreateObject("other");
    // Stays null until the step that creates the object has run. The steps capture it by
    // reference, so the later ones see the new pointer.
    Engine::GameObject* loose = nullptr;
    struct Step {
        const char* change;
        std::function<void()> apply;
        bool leafActive;
    };
    // The steps build on each other and cannot be reordered. The leaf counts as active when its
    // own flag and those of all its ancestors are on: near the end the child comes back, but the
    // leaf stays inactive until its own flag is set again.
    const std::vector<Step> steps = {
        {"the top goes inactive", [&] { top->SetActive(false); }, false},
        {"the top comes back", [&] { top->SetActive(true); }, true},
        {"the other root goes inactive", [&] { other->SetActive(false); }, true},
        {"the middle moves under the inactive root", [&] { middle->SetParent(other); }, false},
        {"the leaf moves back under the top", [&] { leaf->SetParent(top); }, true},
        {"the leaf becomes a root", [&] { leaf->SetParent(nullptr); }, true},
        {"the leaf moves under the inactive root", [&] { leaf->SetParent(other); }, false},
        {"the inactive root comes back", [&] { other->SetActive(true); }, true},
        {"an inactive child joins the other root",
         [&] {
             auto tree = Engine::GameObject::Create("loose");
             tree->SetActive(false);
             // The parent takes ownership of the tree and returns the plain pointer that later
             // steps use.
             loose = other->AddChild(std::move(tree));
         },
         true},
        {"the leaf moves under the inactive child", [&] { leaf->SetParent(loose); }, false},
        {"the leaf itself goes inactive", [&] { leaf->SetActive(false); }, false},
        {"the child comes back", [&] { loose->SetActive(true); }, false},
        {"the leaf comes back", [&] { leaf->SetActive(true); }, true},
    };
    for (const Step& step : steps) {
        // Asking every object first fills any stored answers, so a change that fails to reset one
        // leads to a wrong result below.
        for (Engine::GameObject* o : {top, middle, leaf, other}) {
            (void)o->ActiveInHierarchy();
        }
        step.apply();
        EXPECT_EQ(leaf->ActiveInHierarchy(), step.leafActive) << step.change;
    }
}

}  // namespace

namespace {

using Journal = std::vector<std::string>;
using Testing::LifecycleProbe;

// Hooks that reshape the tree while the scene walks it.
TEST(LifecycleHazards, UnloadAndTeardownRequestedDuringUpdateWaitForTheFrameToEnd) {
    Testing::TestWorld world;
    Journal journal;
    Engine::GameObject* loader = world.scene().CreateObject("loader");
    auto* probe = loader->AddComponent<LifecycleProbe>("loader", journal);
    world.scene().CreateObject("later")->AddComponent<LifecycleProbe>("later", journal);
    world.Frames(1);
    journal.clear();
    // Both requests come while the scene is walking its objects. Acting on them at once would free
    // the component whose hook is running.
    probe->onUpdate = [&] {
        world.scene().UnloadSceneObjects();
        world.scene().Teardown();
    };
    world.Frames(1);
    // Each object is disabled and destroyed once although two requests were made, and "later" gets
    // no Update because it is already marked.
    EXPECT_EQ(journal, (Journal{"loader.Update", "loader.OnDisable", "loader.OnDestroy",
                                "later.OnDisable", "later.OnDestroy"}));
    EXPECT_TRUE(world.scene().IsTornDown());
}

// Makes its object's component and child lists grow while that object is being destroyed. A walk
// that held iterators into those lists could be left with invalid ones.
class Spawner : public Engine::Component {
  protected:
    void OnDestroy() override {
        for (int i = 0; i < 8; ++i) {
            GetGameObject()->AddComponent<Engine::Component>();
        }
        GetGameObject()->CreateChild("late child");
    }
};

TEST(LifecycleHazards, HooksMayAddComponentsAndChildrenWhileTheirObjectIsDestroyed) {
    Testing::TestWorld world;
    Engine::GameObject* object = world.scene().CreateObject("o");
    object->AddComponent<Spawner>();
    Engine::Scene::Destroy(object);
    // The second frame gives anything added during the destruction a chance to cause trouble after
    // its object is gone.
    world.Frames(2);
    EXPECT_EQ(world.scene().RootCount(), 0u);
}

TEST(LifecycleHazards, ChildAddedUnderARemovedParentNeverRuns) {
    Testing::TestWorld world;
    Journal journal;
    Engine::GameObject* parent = world.scene().CreateObject("parent");
    // The parent is marked but stays in memory until a frame ends, so it can still be given a
    // child.
    Engine::Scene::Destroy(parent);
    auto child = Engine::GameObject::Create("child");
    child->AddComponent<LifecycleProbe>("child", journal);
    Engine::GameObject* added = parent->AddChild(std::move(child));
    // The child takes over the parent's removal mark as it joins, so it goes away together with
    // the parent.
    EXPECT_TRUE(added->IsRemoved());
    world.Frames(1);
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "child.Update"), 0);
    EXPECT_EQ(world.scene().RootCount(), 0u);
}

TEST(LifecycleHazards, AnObjectCannotLeaveItsSceneForADetachedParent) {
    Testing::TestWorld world;
    Engine::CapturingLog log;
    Engine::GameObject* object = world.scene().CreateObject("o");
    auto detached = Engine::GameObject::Create("detached");
    // The move is refused and logged, and the object stays a root of its scene. Otherwise a tree
    // the scene does not own would hold one of its objects.
    object->SetParent(detached.get());
    EXPECT_EQ(object->Parent(), nullptr);
    EXPECT_EQ(world.scene().RootCount(), 1u);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "not in its scene"));
}

TEST(LifecycleHazards, ThrowingUpdateIsLoggedAndTheFrameGoesOn) {
    Testing::TestWorld world;
    Journal journal;
    auto* thrower = world.scene().CreateObject("t")->AddComponent<LifecycleProbe>("t", journal);
    // Created after the thrower, so its update comes later in the frame and shows that the
    // exception did not end the walk.
    auto* next = world.scene().CreateObject("n")->AddComponent<LifecycleProbe>("n", journal);
    thrower->onUpdate = [] { throw std::runtime_error("boom"); };
    Engine::CapturingLog log;
    world.Frames(1);
    EXPECT_EQ(next->updates, 1);
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, "boom"));
}

TEST(LifecycleHazards, CurrentSceneSkipsScenesAlreadyFreed) {
    Testing::TestWorld first;
    {
        Testing::TestWorld second;
        // The scene created last is the current one. When the inner block ends that scene is
        // freed, and the first has to take its place again.
        EXPECT_EQ(Engine::Scene::Current(), &second.scene());
    }
    EXPECT_EQ(Engine::Scene::Current(), &first.scene());
}

}  // namespace

namespace {

TEST(Lifecycle, RootsInstantiatedTogetherAllJoinBeforeTheFirstAwake) {
    Testing::TestWorld world;
    std::vector<std::string> journal;
    // Stays false if the hook does not run at all, so the test cannot pass by accident.
    bool laterFound = false;
    auto first = Engine::GameObject::Create("first");
    auto* early = first->AddComponent<Testing::LifecycleProbe>("early", journal);
    auto second = Engine::GameObject::Create("second");
    second->AddComponent<Testing::LifecycleProbe>("late", journal);
    // Runs in the first root's Awake, when the second has not awoken yet. Finding two probes there
    // means both roots had already joined the scene.
    early->onAwake = [&] {
        auto probes = world.scene().FindObjectsOfType<Testing::LifecycleProbe>();
        laterFound = probes.size() == 2;
    };
    // Filled with push_back because an initializer list would have to copy the unique pointers.
    std::vector<std::unique_ptr<Engine::GameObject>> roots;
    roots.push_back(std::move(first));
    roots.push_back(std::move(second));
    world.scene().InstantiateRoots(std::move(roots));
    EXPECT_TRUE(laterFound);
    EXPECT_EQ(journal, (std::vector<std::string>{"early.Awake", "early.OnEnable", "late.Awake",
                                                 "late.OnEnable"}));
}

}  // namespace

namespace {

// Notes during its own OnDestroy whether another component is still in memory. The result goes
// through a pointer to a variable outside, since the witness is freed before the test can read it.
// That pointer must be set before the object is destroyed.
class Witness : public Engine::Component {
  public:
    Engine::Weak<Engine::Component> other;
    bool* otherAliveAtDestroy = nullptr;

  protected:
    void OnDestroy() override { *otherAliveAtDestroy = other.Get() != nullptr; }
};

TEST(Lifecycle, UnloadTellsEveryDoomedObjectBeforeFreeingAny) {
    Testing::TestWorld world;
    bool aliveAtDestroy = false;
    auto* first = world.scene().CreateObject("first")->AddComponent<Engine::Component>();
    auto* witness = world.scene().CreateObject("second")->AddComponent<Witness>();
    // The watched component belongs to the earlier root. If the unload freed each object right
    // after telling it, this reference would be null by the time the witness is told.
    witness->other = first;
    witness->otherAliveAtDestroy = &aliveAtDestroy;
    world.scene().UnloadSceneObjects();
    EXPECT_TRUE(aliveAtDestroy);
    EXPECT_EQ(world.scene().RootCount(), 0u);
}

}  // namespace
