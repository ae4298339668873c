// The scene: owns the root objects, runs the frame loop, the clock and the routines.
//
// Frame order (RunFrame): clock advance → input events → web answers → Start of new components →
// Update of every active component in the order they joined the scene → due routines → end-of-frame
// routines → deferred removals → render (when a renderer is attached).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/clock.h"
#include "engine/game_object.h"
#include "engine/routine.h"
#include "engine/weak.h"

namespace Engine {

struct Services;

// A template builds a fresh, detached object tree each time it is instantiated.
using Template = std::function<std::unique_ptr<GameObject>()>;

class Scene {
  public:
    explicit Scene(Services& services);
    // Frees everything without running hooks; call Teardown first for a normal end.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The newest scene still alive (what singletons search); null when there is none.
    static Scene* Current();

    Services& GetServices() const { return services; }
    GameClock& Clock() { return clock; }
    RoutineScheduler& Routines() { return routines; }

    // Adopts a detached tree under `parent` (null: as a root) and awakes it.
    GameObject* Instantiate(std::unique_ptr<GameObject> tree, GameObject* parent = nullptr);
    GameObject* Instantiate(const Template& makeTree, GameObject* parent = nullptr);
    // Adopts several detached trees as roots, in order, and only then awakes them: every object
    // of every tree is in the scene (and can be found) before the first Awake runs.
    void InstantiateRoots(std::vector<std::unique_ptr<GameObject>> trees);
    // A new empty object in the scene.
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);

    // Requests removal at the end of the frame; from now on the object's components get no
    // Update and their routines are stopped. Null and repeated requests are ignored.
    static void Destroy(GameObject* object);
    static void Destroy(Component* component);
    // Marks a root object to survive UnloadSceneObjects.
    void DontDestroyOnLoad(GameObject* root);
    bool IsKeptOnLoad(const GameObject* root) const;
    // Destroys every root not kept across loads (hooks run), as loading a new scene does: at once
    // between frames, at the end of the frame when called during one.
    void UnloadSceneObjects();

    size_t RootCount() const { return roots.size(); }
    GameObject* GetRoot(size_t index) const { return roots[index].get(); }

    // The first component of type T on an object active in the hierarchy, in join order.
    template <typename T>
    T* FindObjectOfType() const {
        for (Component* c : ordered) {
            if (auto* typed = dynamic_cast<T*>(c);
                typed && !c->IsRemoved() && c->GetGameObject()->ActiveInHierarchy()) {
                return typed;
            }
        }
        return nullptr;
    }
    template <typename T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> found;
        for (Component* c : ordered) {
            if (auto* typed = dynamic_cast<T*>(c);
                typed && !c->IsRemoved() && c->GetGameObject()->ActiveInHierarchy()) {
                found.push_back(typed);
            }
        }
        return found;
    }

    // Runs one frame of `unscaledTicks` real time.
    void RunFrame(int64_t unscaledTicks = GameClock::kTicksPerFrame60);
    // Called at the input phase of every frame (the platform delivers its queued events here).
    void SetInputPhase(std::function<void()> deliverInput) { inputPhase = std::move(deliverInput); }
    // Called as the last phase of every frame.
    void SetRenderer(std::function<void(Scene&)> render) { renderer = std::move(render); }

    // Sends OnApplicationPause to every awoken component.
    void SendApplicationPause(bool paused);
    // A normal end: OnApplicationQuit to all, then every routine stops, then OnDisable/OnDestroy
    // to all (join order), then everything is freed. Runs once; called during a frame, it runs
    // when that frame's removals are done.
    void Teardown();
    bool IsTornDown() const { return tornDown; }

  private:
    friend class GameObject;
    friend class Component;

    void Register(Component* component);
    void RequestRemoval(GameObject* object);
    void RequestRemoval(Component* component);
    void RunStartPhase();
    void RunUpdatePhase();
    void ProcessRemovals();
    void FreeDestroyed(GameObject* object);
    void DestroyComponentNow(Component* component);
    void NotifyDestroyed(GameObject* object);
    void CompactOrdered();

    Services& services;
    GameClock clock;
    RoutineScheduler routines{clock};
    std::vector<std::unique_ptr<GameObject>> roots;
    std::vector<GameObject*> keptOnLoad;
    std::vector<Component*> ordered;
    std::vector<Weak<GameObject>> pendingObjects;
    std::vector<Weak<Component>> pendingComponents;
    std::function<void()> inputPhase;
    std::function<void(Scene&)> renderer;
    bool orderedDirty = false;
    bool tornDown = false;
    bool inFrame = false;
    bool teardownRequested = false;
};

}  // namespace Engine
