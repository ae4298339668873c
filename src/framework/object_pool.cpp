// Cloning, handing out and taking back pooled objects.
#include "framework/object_pool.h"

#include <algorithm>

#include "engine/log.h"

namespace Tavik {

ObjectPool::ObjectPool(Engine::Scene& owningScene, Engine::Template templateBuilder,
                       int initialSize, Engine::GameObject* poolParent, PoolBehaviour behaviour)
    : scene(owningScene),
      objectTemplate(std::move(templateBuilder)),
      parent(poolParent),
      poolBehaviour(behaviour) {
    for (int i = 0; i < initialSize; ++i) {
        CreateObject();
    }
}

ObjectPool::~ObjectPool() {
    // Clones may outlive their pool; they must not point at it any more.
    for (auto& weak : poolObjects) {
        if (PoolObject* p = weak.Get()) {
            p->pool = nullptr;
        }
    }
}

std::vector<PoolObject*> ObjectPool::PoolObjects() const {
    std::vector<PoolObject*> alive;
    for (const auto& weak : poolObjects) {
        if (PoolObject* p = weak.Get()) {
            alive.push_back(p);
        }
    }
    return alive;
}

Engine::GameObject* ObjectPool::CreatePoolContainer(Engine::GameObject* containerParent,
                                                    const std::string& name) {
    auto container = Engine::GameObject::Create(name);
    container->SetActive(false);
    container->Transform().Stretch();
    if (containerParent) {
        return containerParent->AddChild(std::move(container));
    }
    Engine::Scene* current = Engine::Scene::Current();
    return current ? current->Instantiate(std::move(container)) : nullptr;
}

PoolObject* ObjectPool::CreateObject() {
    Engine::GameObject* clone = scene.Instantiate(objectTemplate, parent);
    if (!clone) {
        Engine::Log::Error("[ObjectPool] The template builds no object; nothing to hand out.");
        return nullptr;
    }
    auto* poolObject = clone->AddComponent<PoolObject>();
    poolObject->pool = this;
    if (poolBehaviour == PoolBehaviour::CanvasGroup) {
        poolObject->canvasGroup = clone->GetComponent<Engine::CanvasGroup>();
        if (!poolObject->canvasGroup) {
            poolObject->canvasGroup = clone->AddComponent<Engine::CanvasGroup>();
        }
    }
    poolObject->poolIndex = poolObjects.size();
    poolObjects.emplace_back(poolObject);
    ReturnObjectToPool(poolObject);
    return poolObject;
}

Engine::GameObject* ObjectPool::GetObject() {
    bool ignored = false;
    return GetObject(ignored);
}

Engine::GameObject* ObjectPool::GetObject(bool& instantiated) {
    instantiated = false;
    PoolObject* chosen = nullptr;
    while (!chosen && !pooledIndices.empty()) {
        size_t first = *pooledIndices.begin();
        pooledIndices.erase(pooledIndices.begin());
        chosen = At(first);
    }
    if (!chosen) {
        chosen = CreateObject();
        if (!chosen) {
            return nullptr;
        }
        // A new clone starts in the pool; it is handed out right away.
        pooledIndices.erase(chosen->poolIndex);
        instantiated = true;
    }
    Show(chosen);
    chosen->isInPool = false;
    return chosen->GetGameObject();
}

Engine::GameObject* ObjectPool::GetObject(Engine::GameObject* newParent) {
    bool ignored = false;
    return GetObject(newParent, ignored);
}

Engine::GameObject* ObjectPool::GetObject(Engine::GameObject* newParent, bool& instantiated) {
    Engine::GameObject* object = GetObject(instantiated);
    if (object) {
        object->SetParent(newParent, false);
    }
    return object;
}

void ObjectPool::ReturnObjectToPool(Engine::GameObject* object) {
    PoolObject* poolObject = object ? object->GetComponent<PoolObject>() : nullptr;
    if (!poolObject || !poolObject->pool) {
        Engine::Log::Warning("[ObjectPool] ReturnToPool: The object " +
                             (object ? object->Name() : std::string("null")) +
                             " does not belong to any pool.");
        return;
    }
    poolObject->pool->ReturnObjectToPool(poolObject);
}

void ObjectPool::ReturnObjectToPool(PoolObject* poolObject) {
    poolObject->GetGameObject()->SetParent(parent, false);
    Hide(poolObject);
    poolObject->isInPool = true;
    pooledIndices.insert(poolObject->poolIndex);
}

void ObjectPool::ReturnAllObjectsToPool() {
    for (size_t i = 0; i < poolObjects.size(); ++i) {
        if (PoolObject* p = At(i)) {
            ReturnObjectToPool(p);
        }
    }
}

void ObjectPool::Show(PoolObject* p) {
    if (poolBehaviour == PoolBehaviour::ActiveState) {
        p->GetGameObject()->SetActive(true);
    } else {
        p->canvasGroup->alpha = 1;
        p->canvasGroup->interactable = true;
        p->canvasGroup->blocksRaycasts = true;
    }
}

void ObjectPool::Hide(PoolObject* p) {
    if (poolBehaviour == PoolBehaviour::ActiveState) {
        p->GetGameObject()->SetActive(false);
    } else {
        p->canvasGroup->alpha = 0;
        p->canvasGroup->interactable = false;
        p->canvasGroup->blocksRaycasts = false;
    }
}

}  // namespace Tavik
