#include "framework/object_pool.h"

#include "engine/log.h"

namespace Tavik {

ObjectPool::ObjectPool(Engine::Scene& owningScene, Engine::Template templateBuilder, int initialSize,
                       Engine::GameObject* poolParent, PoolBehaviour behaviour)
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
    for (PoolObject* p : poolObjects) {
        p->pool = nullptr;
    }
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
    auto* poolObject = clone->AddComponent<PoolObject>();
    poolObject->pool = this;
    if (poolBehaviour == PoolBehaviour::CanvasGroup) {
        poolObject->canvasGroup = clone->GetComponent<Engine::CanvasGroup>();
        if (!poolObject->canvasGroup) {
            poolObject->canvasGroup = clone->AddComponent<Engine::CanvasGroup>();
        }
    }
    poolObjects.push_back(poolObject);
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
    for (PoolObject* p : poolObjects) {
        if (p->isInPool) {
            chosen = p;
            break;
        }
    }
    if (!chosen) {
        chosen = CreateObject();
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
    object->SetParent(newParent, false);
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
}

void ObjectPool::ReturnAllObjectsToPool() {
    for (PoolObject* p : poolObjects) {
        ReturnObjectToPool(p);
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
