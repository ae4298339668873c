// A scene object: a name, an active flag, a place in the hierarchy, a RectTransform and components.
//
// Objects are built detached (GameObject::Create) and join a scene through Scene::Instantiate or
// AddChild under an object already in a scene; only then do their components awake (component.h).
// Parents own their children; a scene owns its roots. Removal goes through Scene::Destroy.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/component.h"
#include "engine/rect_transform.h"

namespace Engine {

class Scene;

class GameObject {
  public:
    explicit GameObject(std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    // A new detached object: its components do not awake until it joins a scene.
    static std::unique_ptr<GameObject> Create(std::string name);

    const std::string& Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }

    bool ActiveSelf() const { return activeSelf; }
    // Active itself and every ancestor active (a detached tree counts from its own root).
    bool ActiveInHierarchy() const;
    // Fires Awake/OnEnable/OnDisable on the subtree as its hierarchy state changes.
    void SetActive(bool value);

    GameObject* Parent() const { return parent; }
    size_t ChildCount() const { return children.size(); }
    GameObject* GetChild(size_t index) const { return children[index].get(); }
    // Direct child with this name, or null.
    GameObject* FindChild(const std::string& childName) const;
    // Position among the parent's children (or among the scene's roots); -1 when detached.
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }

    // Adopts a detached object as the last child; returns it.
    GameObject* AddChild(std::unique_ptr<GameObject> child);
    // Creates, adopts and returns a new empty child.
    GameObject* CreateChild(std::string childName);
    // Moves this object under `newParent` (null: a scene root). With `worldPositionStays` the
    // object keeps its world position; otherwise its anchored position and scale are unchanged.
    // An object in a scene cannot move under one outside it (logged, nothing happens); under a
    // parent whose removal was requested it is removed with it.
    void SetParent(GameObject* newParent, bool worldPositionStays = false);
    bool IsDescendantOf(const GameObject* ancestor) const;

    RectTransform& Transform() { return transform; }
    const RectTransform& Transform() const { return transform; }

    // Adds a component built from `args`. In a scene on an active object it awakes at once.
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        AttachComponent(std::move(component));
        return raw;
    }
    // The first component of type T (or derived from it), or null.
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components) {
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->removed) {
                return typed;
            }
        }
        return nullptr;
    }
    // Searches this object, then its descendants depth first.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return nullptr;
        }
        if (T* own = GetComponent<T>()) {
            return own;
        }
        for (const auto& child : children) {
            if (T* found = child->GetComponentInChildren<T>(includeInactive)) {
                return found;
            }
        }
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) {
            return;
        }
        for (const auto& c : components) {
            if (auto* typed = dynamic_cast<T*>(c.get()); typed && !c->removed) {
                out.push_back(typed);
            }
        }
        for (const auto& child : children) {
            child->GetComponentsInChildren<T>(out, includeInactive);
        }
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    // The scene this object is in; null while detached.
    Scene* GetScene() const { return scene; }
    // Removal has been requested for this object or an ancestor.
    bool IsRemoved() const { return removed; }
    std::weak_ptr<void> LifeToken() const { return lifeToken; }

  private:
    friend class Scene;
    friend class Component;

    void AttachComponent(std::unique_ptr<Component> component);
    std::unique_ptr<GameObject> DetachFromParent();
    void JoinScene(Scene* newScene);
    // Brings every component of the subtree in line with the hierarchy's active state.
    void RefreshActiveState();
    void RefreshComponent(Component& component, bool activeNow);
    // Called after any object's active flag or parent changed: every cached answer is stale.
    static void HierarchyChanged() { hierarchyVersion.fetch_add(1, std::memory_order_relaxed); }

    // Every frame asks each component whether its object is active in the hierarchy; the answer
    // is kept until an activation or parent change anywhere moves the version on.
    static inline std::atomic<uint64_t> hierarchyVersion{1};
    mutable uint64_t activeKnownAt = 0;
    mutable bool activeKnown = false;

    std::string name;
    bool activeSelf = true;
    GameObject* parent = nullptr;
    Scene* scene = nullptr;
    bool removed = false;
    // Declared before the children and components so it outlives them when the object is freed.
    RectTransform transform{this};
    std::vector<std::unique_ptr<GameObject>> children;
    std::vector<std::unique_ptr<Component>> components;
    std::shared_ptr<int> lifeToken = std::make_shared<int>(0);
};

}  // namespace Engine
