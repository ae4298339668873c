// The base of everything that lives on a GameObject and takes part in the frame loop.
//
// Lifecycle contract (all on the main thread):
//  - Awake: once, when the component is first part of a scene while its object is active in the
//    hierarchy: at AddComponent on such an object, when a built template is instantiated (after
//    the whole tree has been built and its settings filled), or when an inactive object is first
//    activated. Other objects of the same tree exist; their Awake may not have run yet.
//  - OnEnable / OnDisable: each time the component becomes / stops being enabled on an object
//    active in the hierarchy; OnEnable follows Awake at once on first activation.
//  - Start: once, at the start of the first frame in which the component is enabled and active,
//    before any Update of that frame. Every Awake of objects present at that point has run.
//  - Update: every frame while enabled and active, in the order components joined the scene.
//  - OnApplicationPause(paused): when the app goes to the background (true) and returns (false);
//    sent to every awoken component that has not been removed.
//  - OnApplicationQuit: at a normal teardown, to every awoken component, before any OnDestroy.
//  - OnDestroy: once, at the end of the frame in which removal was requested, or at teardown.
//    OnDisable precedes it when the component was enabled.
// Once removal has been requested the component gets no further Update and its routines stop at
// once; the memory lives until the end of the frame, so raw pointers held within the frame stay
// valid. References kept across frames go through Weak<T>.
#pragma once

#include <memory>
#include <string>

#include "engine/routine.h"

namespace Engine {

class GameObject;
class RectTransform;
class Scene;
struct Services;

class Component {
  public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject* GetGameObject() const { return gameObject; }
    RectTransform& Transform() const;
    // The scene the component is in; null while its object is detached (being built).
    Scene* GetScene() const;
    // The scene's services; only valid once the component is in a scene (from Awake on).
    Services& GetServices() const;

    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled, and the object active in the hierarchy.
    bool IsActiveAndEnabled() const;
    // Removal has been requested (the component may still exist until the end of the frame).
    bool IsRemoved() const { return removed; }

    // Runs `routine` up to its first wait, then every frame as it asks. Returns 0 when the
    // routine already finished, or when this object is inactive (the routine is not run; an
    // error is logged), as engines of this kind do.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();

    // A token that expires when the component is destroyed; Weak<T> is built on it.
    std::weak_ptr<void> LifeToken() const { return lifeToken; }

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnDestroy() {}

  private:
    friend class GameObject;
    friend class Scene;

    GameObject* gameObject = nullptr;
    std::shared_ptr<int> lifeToken = std::make_shared<int>(0);
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool enableNotified = false;
    bool removed = false;
    bool destroyed = false;
};

}  // namespace Engine
