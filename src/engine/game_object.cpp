// The object tree: activation, parenting and components joining the scene.
#include "engine/game_object.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene.h"

namespace Engine {

// Holds the object tree together and keeps component hooks in step with it. A change first alters
// a flag or parent link, then moves the shared hierarchy version on so that cached active states
// go stale, and then refreshes the subtree, which fires Awake, OnEnable and OnDisable. Joining a
// scene comes before that refresh, because a refresh does nothing without a scene. Hooks can
// change the tree while it is being walked, so the state is read again between calls.
GameObject::GameObject(std::string objectName) : name(std::move(objectName)) {}

GameObject::~GameObject() = default;

std::unique_ptr<GameObject> GameObject::Create(std::string objectName) {
    return std::make_unique<GameObject>(std::move(objectName));
}

bool GameObject::ActiveInHierarchy() const {
    uint64_t version = hierarchyVersion.load(std::memory_order_relaxed);
    // The version starts at 1 and activeKnownAt at 0, so the first call computes the answer. Later
    // calls reuse it until the version moves.
    if (activeKnownAt == version) {
        return activeKnown;
    }
    bool active = true;
    for (const GameObject* o = this; o; o = o->parent) {
        if (!o->activeSelf) {
            active = false;
            break;
        }
    }
    activeKnown = active;
    activeKnownAt = version;
    return active;
}

void GameObject::SetActive(bool value) {
    if (activeSelf == value) {
        return;
    }
    activeSelf = value;
    // Must come before the refresh, which would otherwise read the cached answer from before the
    // change.
    HierarchyChanged();
    RefreshActiveState();
}

GameObject* GameObject::FindChild(const std::string& childName) const {
    for (const auto& child : children) {
        if (child->name == childName) {
            return child.get();
        }
    }
    return nullptr;
}

int GameObject::SiblingIndex() const {
    const std::vector<std::unique_ptr<GameObject>>* siblings = nullptr;
    if (parent) {
        siblings = &parent->children;
    } else if (scene) {
        siblings = &scene->roots;
    } else {
        return -1;
    }
    for (size_t i = 0; i < siblings->size(); ++i) {
        if ((*siblings)[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The index is the final position, counted after the object has been taken out. In A, B, C, D,
// moving A to 2 leaves B, C, D and then gives B, C, A, D.
void GameObject::SetSiblingIndex(int index) {
    std::vector<std::unique_ptr<GameObject>>* siblings =
        parent ? &parent->children : (scene ? &scene->roots : nullptr);
    int current = SiblingIndex();
    if (!siblings || current < 0) {
        return;
    }
    int last = static_cast<int>(siblings->size()) - 1;
    index = std::clamp(index, 0, last);
    // Ownership is taken out first, so the erase drops an empty pointer and not the object.
    auto self = std::move((*siblings)[current]);
    siblings->erase(siblings->begin() + current);
    siblings->insert(siblings->begin() + index, std::move(self));
}

void GameObject::SetAsLastSibling() {
    // Far above any real count; SetSiblingIndex clamps it to the last position.
    SetSiblingIndex(1 << 30);
}

GameObject* GameObject::AddChild(std::unique_ptr<GameObject> child) {
    GameObject* raw = child.get();
    raw->parent = this;
    HierarchyChanged();
    children.push_back(std::move(child));
    // Joining precedes the refresh below, since components without a scene are skipped there and
    // would not awake.
    if (scene) {
        raw->JoinScene(scene);
    }
    if (removed && scene) {
        // It goes with its parent at the end of the frame and must not run before that.
        scene->RequestRemoval(raw);
    }
    raw->RefreshActiveState();
    return raw;
}

GameObject* GameObject::CreateChild(std::string childName) {
    return AddChild(Create(std::move(childName)));
}

// Hands ownership to the caller, who must store it or the object is freed. The scene pointer is
// left set, which SetParent relies on. Null means that no parent or scene list holds the object.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    std::vector<std::unique_ptr<GameObject>>* siblings =
        parent ? &parent->children : (scene ? &scene->roots : nullptr);
    if (!siblings) {
        return nullptr;
    }
    auto it = std::find_if(siblings->begin(), siblings->end(),
                           [this](const auto& o) { return o.get() == this; });
    if (it == siblings->end()) {
        return nullptr;
    }
    std::unique_ptr<GameObject> self = std::move(*it);
    siblings->erase(it);
    parent = nullptr;
    HierarchyChanged();
    return self;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    // Moving an object under itself or its own descendant would make a cycle, so such calls do
    // nothing.
    if (newParent == parent || newParent == this ||
        (newParent && newParent->IsDescendantOf(this))) {
        return;
    }
    if (scene && newParent && newParent->scene != scene) {
        // The scene keeps pointers to this subtree's components: it may not leave the scene.
        Log::Error("Cannot move '" + name + "' under '" + newParent->name +
                   "', which is not in its scene");
        return;
    }
    // Read while the old parent is still linked, because the detach below clears it.
    Vector2 world = transform.LocalToWorld({0, 0});
    Scene* owningScene = scene;
    std::unique_ptr<GameObject> self = DetachFromParent();
    if (!self) {
        return;
    }
    if (newParent) {
        parent = newParent;
        HierarchyChanged();
        newParent->children.push_back(std::move(self));
        // A different scene was refused above, so this case is a detached subtree entering the new
        // parent's scene.
        if (newParent->scene && !scene) {
            JoinScene(newParent->scene);
        }
        if (newParent->removed && scene && !removed) {
            scene->RequestRemoval(this);
        }
    } else if (owningScene) {
        owningScene->roots.push_back(std::move(self));
    } else {
        // A detached object made a root of nothing would be lost: keep it owned by a scene.
        return;
    }
    if (worldPositionStays) {
        // Only the position of the object's origin is carried over. A root has no parent space, so
        // the world point is used directly.
        Vector2 inParent = parent ? parent->transform.WorldToLocal(world) : world;
        transform.SetLocalPosition(inParent);
    }
    RefreshActiveState();
}

// The walk starts at the parent, so an object is not its own descendant, and a null ancestor gives
// false.
bool GameObject::IsDescendantOf(const GameObject* ancestor) const {
    for (const GameObject* o = parent; o; o = o->parent) {
        if (o == ancestor) {
            return true;
        }
    }
    return false;
}

void GameObject::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->gameObject = this;
    components.push_back(std::move(component));
    // On a detached object the component is just stored; JoinScene registers it later and the
    // refresh after that awakes it.
    if (scene) {
        scene->Register(raw);
        RefreshComponent(*raw, ActiveInHierarchy() && !removed);
    }
}

void GameObject::JoinScene(Scene* newScene) {
    scene = newScene;
    for (auto& c : components) {
        scene->Register(c.get());
    }
    for (auto& child : children) {
        child->JoinScene(newScene);
    }
}

// Compares the wanted state with what the component has already been told, so repeated calls fire
// nothing twice.
void GameObject::RefreshComponent(Component& c, bool activeNow) {
    if (c.removed || !scene) {
        return;
    }
    if (activeNow) {
        // Awake runs once, even on a disabled component. The flag is set before the call so that a
        // refresh started from inside Awake does not run it again.
        if (!c.awoken) {
            c.awoken = true;
            c.Awake();
        }
        // Checked afresh because Awake may have disabled or removed the component or deactivated
        // its object.
        if (c.enabled && !c.enableNotified && !c.removed && ActiveInHierarchy()) {
            c.enableNotified = true;
            c.OnEnable();
        }
    } else {
        // OnDisable answers an earlier OnEnable; a component that was not enabled gets none.
        if (c.enableNotified) {
            c.enableNotified = false;
            c.OnDisable();
        }
        // Deactivating an object stops its routines, as the engines this stands in for do.
        scene->routines.StopAllOf(&c);
    }
}

void GameObject::RefreshActiveState() {
    if (!scene) {
        return;
    }
    bool activeNow = ActiveInHierarchy() && !removed;
    // Hooks may add components or children: walk by index and re-read the sizes.
    for (size_t i = 0; i < components.size(); ++i) {
        // An earlier component's hook may have deactivated the object, so the state is asked again
        // for each one.
        RefreshComponent(*components[i], activeNow && ActiveInHierarchy());
    }
    for (size_t i = 0; i < children.size(); ++i) {
        children[i]->RefreshActiveState();
    }
}

}  // namespace Engine
