// The object pool: both behaviours, reuse order and the foreign-object warning.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "engine/log.h"
#include "framework/object_pool.h"

#include <set>

namespace {

using Tavik::ObjectPool;

// Exercises an object pool that clones rows from a template, hands them out and takes them back.
// The template counts its clones, so a test can tell reuse from a new build, and the fixture
// supplies a scene with a root and a list to parent rows under. The cases cover both ways of
// hiding a pooled row, the order of reuse, and clones or whole scenes destroyed while the pool
// still exists.
struct Row : Engine::Component {};

// The lambda keeps a reference to built, so the counter must outlive each pool that uses the
// template. Clones are named row0, row1 and so on, and the counter ends as the number built.
Engine::Template RowTemplate(int& built) {
    return [&built] {
        auto row = Engine::GameObject::Create("row" + std::to_string(built++));
        row->AddComponent<Row>();
        return row;
    };
}

// The members depend on their order: root is created in the world's scene, and list under root.
struct Fixture {
    Testing::TestWorld world;
    Engine::GameObject* root = world.scene().CreateObject("root");
    Engine::GameObject* list = root->CreateChild("list");
    int built = 0;
};

TEST(ObjectPool, EmptyPoolClonesOnDemandThenReusesTheReturnedClone) {
    Fixture f;
    ObjectPool pool(f.world.scene(), RowTemplate(f.built), 0,
                    ObjectPool::CreatePoolContainer(f.root, "pooled"),
                    ObjectPool::PoolBehaviour::ActiveState);
    bool instantiated = false;
    // The pool starts with no clones, so this request has to build one and report it through the
    // flag.
    Engine::GameObject* first = pool.GetObject(f.list, instantiated);
    EXPECT_TRUE(instantiated);
    EXPECT_TRUE(first->ActiveSelf());
    EXPECT_EQ(first->Parent(), f.list);
    // Static: the pool is not passed in, so the object itself has to lead back to it.
    ObjectPool::ReturnObjectToPool(first);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(first->Parent(), pool.Parent());
    EXPECT_EQ(pool.GetObject(instantiated), first);
    EXPECT_FALSE(instantiated);
    EXPECT_EQ(f.built, 1);
}

TEST(ObjectPool, ReturnAllThenGetHandsClonesOutInCreationOrder) {
    Fixture f;
    ObjectPool pool(f.world.scene(), RowTemplate(f.built), 3, f.list,
                    ObjectPool::PoolBehaviour::ActiveState);
    std::vector<Row*> handed;
    // Three clones exist from the start and the fourth request builds one more.
    for (int i = 0; i < 4; ++i) {
        handed.push_back(pool.GetObject<Row>());
    }
    EXPECT_EQ(f.built, 4);
    pool.ReturnAllObjectsToPool();
    // Returning twice must change nothing. A clone entered twice as free would upset the order
    // checked below.
    pool.ReturnAllObjectsToPool();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pool.GetObject<Row>(), handed[i]);
    }
    // The list covers every clone of the pool, including those now handed out.
    EXPECT_EQ(pool.PoolObjects().size(), 4u);
}

TEST(ObjectPool, CanvasGroupBehaviourHidesWithTheGroupAndKeepsTheObjectActive) {
    Fixture f;
    ObjectPool pool(f.world.scene(), RowTemplate(f.built), 1, f.list,
                    ObjectPool::PoolBehaviour::CanvasGroup);
    // The group is taken while its clone is still pooled, so the same pointer shows the hidden
    // state and then the visible one.
    auto* group = pool.PoolObjects()[0]->canvasGroup;
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(pool.PoolObjects()[0]->GetGameObject()->ActiveSelf());
    EXPECT_EQ(group->alpha, 0);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
    pool.GetObject();
    EXPECT_EQ(group->alpha, 1);
    EXPECT_TRUE(group->interactable);
    EXPECT_TRUE(group->blocksRaycasts);
}

TEST(ObjectPool, ReturningAForeignObjectWarnsAndLeavesItInPlace) {
    Fixture f;
    Engine::GameObject* stranger = f.list->CreateChild("stranger");
    // Created before the call, so that the warning falls within its lifetime.
    Engine::CapturingLog log;
    ObjectPool::ReturnObjectToPool(stranger);
    EXPECT_TRUE(log.Contains(
        Engine::LogLevel::Warning,
        "[ObjectPool] ReturnToPool: The object stranger does not belong to any pool."));
    EXPECT_EQ(stranger->Parent(), f.list);
    EXPECT_TRUE(stranger->ActiveSelf());
}

TEST(ObjectPool, PoolContainerIsAnInactiveChild) {
    Fixture f;
    Engine::GameObject* container = ObjectPool::CreatePoolContainer(f.root, "cells");
    EXPECT_EQ(container->Parent(), f.root);
    EXPECT_EQ(container->Name(), "cells");
    EXPECT_FALSE(container->ActiveSelf());
}

}  // namespace

namespace {

TEST(ObjectPoolHazards, ACloneDestroyedWhileHandedOutIsForgotten) {
    Fixture f;
    ObjectPool pool(f.world.scene(), RowTemplate(f.built), 1, f.root,
                    ObjectPool::PoolBehaviour::ActiveState);
    pool.GetObject(f.list);
    // The handed-out clone sits under list and is destroyed along with it, without ever being
    // returned.
    Engine::Scene::Destroy(f.list);
    f.world.Frames(1);
    bool instantiated = false;
    Engine::GameObject* fresh = pool.GetObject(instantiated);
    EXPECT_TRUE(instantiated);
    EXPECT_NE(fresh, nullptr);
    // The dead clone has left the pool's list and the fresh one is the single entry.
    EXPECT_EQ(pool.PoolObjects().size(), 1u);
    // Must not reach for the destroyed clone.
    pool.ReturnAllObjectsToPool();
}

TEST(ObjectPoolHazards, APoolOutlivingItsClonesAtTeardownTouchesNothing) {
    Fixture f;
    // Held by pointer so that its destructor can be run after the teardown.
    auto pool = std::make_unique<ObjectPool>(f.world.scene(), RowTemplate(f.built), 2, f.list,
                                             ObjectPool::PoolBehaviour::ActiveState);
    f.world.scene().Teardown();
    EXPECT_TRUE(pool->PoolObjects().empty());
    pool.reset();
}

TEST(ObjectPoolHazards, ATemplateThatBuildsNothingIsReportedNotFollowed) {
    Fixture f;
    Engine::CapturingLog log;
    ObjectPool pool(
        f.world.scene(), [] { return std::unique_ptr<Engine::GameObject>(); }, 0, f.list,
        ObjectPool::PoolBehaviour::ActiveState);
    // A template that returns null gives the caller null, not a crash while looking for the Row.
    EXPECT_EQ(pool.GetObject<Row>(), nullptr);
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Error, "[ObjectPool] The template builds no object"));
}

}  // namespace

namespace {

TEST(ObjectPool, NewClonesAreNeverHandedOutTwice) {
    Fixture f;
    ObjectPool pool(f.world.scene(), RowTemplate(f.built), 2, f.list,
                    ObjectPool::PoolBehaviour::ActiveState);
    // Nothing is returned between the requests: two are met from the initial clones and four by
    // new ones. The insert reports false for a pointer already seen.
    std::set<Engine::GameObject*> handed;
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(handed.insert(pool.GetObject()).second) << "clone " << i << " handed out twice";
    }
}

}  // namespace
