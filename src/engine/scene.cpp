// The scene's object tree, its frame loop and deferred removal.
#include "engine/scene.h"

#include <algorithm>
#include <exception>

#include "engine/log.h"
#include "engine/services.h"
#include "engine/web.h"

namespace Engine {
namespace {

// Live scenes, oldest first; the newest is current.
std::vector<Scene*>& LiveScenes() {
    static std::vector<Scene*> scenes;
    return scenes;
}

// A hook that throws is logged; the frame goes on with the next component.
template <typename Hook>
void RunGuarded(Component& component, const char* hookName, Hook&& hook) {
    try {
        hook();
    } catch (const std::exception& e) {
        Log::Error(std::string(hookName) + " of a component on '" +
                   component.GetGameObject()->Name() + "' threw: " + e.what());
    } catch (...) {
        Log::Error(std::string(hookName) + " of a component on '" +
                   component.GetGameObject()->Name() + "' threw an unknown exception");
    }
}

}  // namespace

Scene::Scene(Services& sceneServices) : services(sceneServices) {
    LiveScenes().push_back(this);
}

Scene::~Scene() {
    // No hooks here: a dropped app (or a test) frees its objects silently.
    routines.StopAll();
    ordered.clear();
    roots.clear();
    std::erase(LiveScenes(), this);
}

Scene* Scene::Current() {
    return LiveScenes().empty() ? nullptr : LiveScenes().back();
}

GameObject* Scene::Instantiate(std::unique_ptr<GameObject> tree, GameObject* parent) {
    if (!tree) {
        return nullptr;
    }
    if (parent) {
        return parent->AddChild(std::move(tree));
    }
    GameObject* raw = tree.get();
    roots.push_back(std::move(tree));
    raw->JoinScene(this);
    raw->RefreshActiveState();
    return raw;
}

void Scene::InstantiateRoots(std::vector<std::unique_ptr<GameObject>> trees) {
    std::vector<GameObject*> added;
    for (auto& tree : trees) {
        if (tree) {
            added.push_back(tree.get());
            roots.push_back(std::move(tree));
            added.back()->JoinScene(this);
        }
    }
    for (GameObject* root : added) {
        root->RefreshActiveState();
    }
}

GameObject* Scene::Instantiate(const Template& makeTree, GameObject* parent) {
    return makeTree ? Instantiate(makeTree(), parent) : nullptr;
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    return Instantiate(GameObject::Create(std::move(name)), parent);
}

void Scene::Register(Component* component) {
    ordered.push_back(component);
}

void Scene::Destroy(GameObject* object) {
    if (object && object->scene) {
        object->scene->RequestRemoval(object);
    }
}

void Scene::Destroy(Component* component) {
    if (component && component->GetScene()) {
        component->GetScene()->RequestRemoval(component);
    }
}

void Scene::RequestRemoval(GameObject* object) {
    if (object->removed) {
        return;
    }
    pendingObjects.emplace_back(object);
    // Mark the whole subtree now: nothing in it may update or resume from here on.
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        o->removed = true;
        for (auto& c : o->components) {
            c->removed = true;
            routines.StopAllOf(c.get());
        }
        for (auto& child : o->children) {
            stack.push_back(child.get());
        }
    }
}

void Scene::RequestRemoval(Component* component) {
    if (component->removed) {
        return;
    }
    component->removed = true;
    routines.StopAllOf(component);
    pendingComponents.emplace_back(component);
}

void Scene::DontDestroyOnLoad(GameObject* root) {
    if (root && root->parent == nullptr && !IsKeptOnLoad(root)) {
        keptOnLoad.push_back(root);
    }
}

bool Scene::IsKeptOnLoad(const GameObject* root) const {
    return std::find(keptOnLoad.begin(), keptOnLoad.end(), root) != keptOnLoad.end();
}

void Scene::UnloadSceneObjects() {
    std::vector<GameObject*> doomed;
    for (auto& root : roots) {
        if (!IsKeptOnLoad(root.get())) {
            doomed.push_back(root.get());
        }
    }
    for (GameObject* o : doomed) {
        RequestRemoval(o);
    }
    // Inside a frame the phases are still walking the objects: they go at the frame's end.
    if (!inFrame) {
        ProcessRemovals();
    }
}

void Scene::RunFrame(int64_t unscaledTicks) {
    if (tornDown) {
        return;
    }
    clock.Advance(unscaledTicks);
    inFrame = true;
    if (inputPhase) {
        inputPhase();
    }
    if (services.web) {
        services.web->DeliverAnswers();
    }
    RunStartPhase();
    RunUpdatePhase();
    routines.ResumeDue();
    routines.ResumeEndOfFrame();
    ProcessRemovals();
    inFrame = false;
    if (teardownRequested) {
        Teardown();
        return;
    }
    if (renderer) {
        renderer(*this);
    }
}

void Scene::RunStartPhase() {
    // Components created by a Start also start this frame, so the size is re-read.
    for (size_t i = 0; i < ordered.size(); ++i) {
        Component* c = ordered[i];
        if (!c->removed && c->awoken && !c->started && c->IsActiveAndEnabled()) {
            c->started = true;
            RunGuarded(*c, "Start", [c] { c->Start(); });
        }
    }
}

void Scene::RunUpdatePhase() {
    // Components that joined during this phase wait for their Start next frame.
    size_t count = ordered.size();
    for (size_t i = 0; i < count; ++i) {
        Component* c = ordered[i];
        if (c->started && !c->removed && c->IsActiveAndEnabled()) {
            RunGuarded(*c, "Update", [c] { c->Update(); });
        }
    }
}

void Scene::NotifyDestroyed(GameObject* object) {
    // Hooks may add components or children: walk by index and re-read the sizes.
    for (size_t i = 0; i < object->components.size(); ++i) {
        Component* c = object->components[i].get();
        if (!c->destroyed) {
            DestroyComponentNow(c);
        }
    }
    for (size_t i = 0; i < object->children.size(); ++i) {
        NotifyDestroyed(object->children[i].get());
    }
}

void Scene::DestroyComponentNow(Component* c) {
    c->removed = true;
    c->destroyed = true;
    routines.StopAllOf(c);
    if (c->enableNotified) {
        c->enableNotified = false;
        c->OnDisable();
    }
    if (c->awoken) {
        c->OnDestroy();
    }
    orderedDirty = true;
}

void Scene::FreeDestroyed(GameObject* object) {
    keptOnLoad.erase(std::remove(keptOnLoad.begin(), keptOnLoad.end(), object), keptOnLoad.end());
    CompactOrdered();
    std::unique_ptr<GameObject> owned = object->DetachFromParent();
    // `owned` frees the subtree here.
}

void Scene::CompactOrdered() {
    if (!orderedDirty) {
        return;
    }
    ordered.erase(std::remove_if(ordered.begin(), ordered.end(),
                                 [](const Component* c) { return c->destroyed; }),
                  ordered.end());
    orderedDirty = false;
}

void Scene::ProcessRemovals() {
    // OnDestroy hooks may request further removals; keep going until none is left.
    while (!pendingObjects.empty() || !pendingComponents.empty()) {
        auto components = std::move(pendingComponents);
        pendingComponents.clear();
        for (auto& weak : components) {
            Component* c = weak.Get();
            if (!c || c->destroyed) {
                continue;
            }
            DestroyComponentNow(c);
            CompactOrdered();
            GameObject* owner = c->gameObject;
            auto& list = owner->components;
            list.erase(std::remove_if(list.begin(), list.end(),
                                      [c](const auto& p) { return p.get() == c; }),
                       list.end());
        }
        auto objects = std::move(pendingObjects);
        pendingObjects.clear();
        // Every doomed object hears OnDestroy before any is freed, so a hook (the save at scene
        // end) still finds the others alive.
        for (auto& weak : objects) {
            if (GameObject* o = weak.Get()) {
                NotifyDestroyed(o);
            }
        }
        for (auto& weak : objects) {
            if (GameObject* o = weak.Get()) {
                FreeDestroyed(o);
            }
        }
    }
}

void Scene::SendApplicationPause(bool paused) {
    std::vector<Weak<Component>> targets(ordered.begin(), ordered.end());
    for (auto& weak : targets) {
        Component* c = weak.Get();
        if (c && c->awoken && !c->removed) {
            c->OnApplicationPause(paused);
        }
    }
}

void Scene::Teardown() {
    if (tornDown) {
        return;
    }
    if (inFrame) {
        // Freeing objects while the phases walk them is unsafe: end after this frame.
        teardownRequested = true;
        return;
    }
    tornDown = true;
    std::vector<Weak<Component>> targets(ordered.begin(), ordered.end());
    for (auto& weak : targets) {
        Component* c = weak.Get();
        if (c && c->awoken && !c->destroyed) {
            c->OnApplicationQuit();
        }
    }
    routines.StopAll();
    targets.assign(ordered.begin(), ordered.end());
    for (auto& weak : targets) {
        Component* c = weak.Get();
        if (c && !c->destroyed) {
            DestroyComponentNow(c);
        }
    }
    pendingObjects.clear();
    pendingComponents.clear();
    ordered.clear();
    keptOnLoad.clear();
    roots.clear();
}

}  // namespace Engine
