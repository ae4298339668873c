// Keeps clones of one template and hands them out and takes them back instead of creating and
// destroying them. Clones live as long as the scene; the pool never shrinks.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/weak.h"

namespace Tavik {

class ObjectPool;

// Added by the pool to every clone it makes.
class PoolObject : public Engine::Component {
  public:
    bool isInPool = false;
    // The owning pool; null once the pool itself is gone.
    ObjectPool* pool = nullptr;
    // The clone's opacity group, for the CanvasGroup behaviour only.
    Engine::CanvasGroup* canvasGroup = nullptr;
    // Its place in the pool's creation order.
    size_t poolIndex = 0;
};

class ObjectPool {
  public:
    enum class PoolBehaviour {
        // A pooled clone is deactivated, a handed-out clone activated.
        ActiveState = 0,
        // The clone stays active; its opacity group hides it (alpha 0, no interaction, no input).
        CanvasGroup = 1,
    };

    // Creates `initialSize` clones at once, each hidden under `parent`, in `scene`.
    ObjectPool(Engine::Scene& scene, Engine::Template objectTemplate, int initialSize,
               Engine::GameObject* parent, PoolBehaviour poolBehaviour);
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // A new empty, inactive object `name` under `containerParent`: a home for pooled clones that
    // keeps them invisible and out of layouts.
    static Engine::GameObject* CreatePoolContainer(Engine::GameObject* containerParent,
                                                   const std::string& name);

    // Hands out the first pooled clone in creation order, cloning a new one when none is pooled
    // (`instantiated` then true). With `parent` the clone is moved under it, keeping its local
    // position and scale. Null (with an error logged) when the template builds nothing. A clone
    // that was destroyed while handed out is forgotten.
    Engine::GameObject* GetObject();
    Engine::GameObject* GetObject(bool& instantiated);
    Engine::GameObject* GetObject(Engine::GameObject* newParent);
    Engine::GameObject* GetObject(Engine::GameObject* newParent, bool& instantiated);

    // The typed forms return the handed-out object's component of type C.
    template <typename C>
    C* GetObject() {
        return ComponentOf<C>(GetObject());
    }
    template <typename C>
    C* GetObject(bool& instantiated) {
        return ComponentOf<C>(GetObject(instantiated));
    }
    template <typename C>
    C* GetObject(Engine::GameObject* newParent) {
        return ComponentOf<C>(GetObject(newParent));
    }
    template <typename C>
    C* GetObject(Engine::GameObject* newParent, bool& instantiated) {
        return ComponentOf<C>(GetObject(newParent, instantiated));
    }

    // Takes a clone back; an object no pool made is warned about and left where it is.
    static void ReturnObjectToPool(Engine::GameObject* object);
    void ReturnObjectToPool(PoolObject* poolObject);
    // Returns every clone in creation order (pooled ones are only hidden again).
    void ReturnAllObjectsToPool();

    // Every clone still alive, in creation order.
    std::vector<PoolObject*> PoolObjects() const;
    Engine::GameObject* Parent() const { return parent; }

  private:
    template <typename C>
    static C* ComponentOf(Engine::GameObject* object) {
        return object ? object->GetComponent<C>() : nullptr;
    }
    // The live clone at `index`, or null when it was destroyed.
    PoolObject* At(size_t index) const { return poolObjects[index].Live(); }
    PoolObject* CreateObject();
    void Show(PoolObject* poolObject);
    void Hide(PoolObject* poolObject);

    Engine::Scene& scene;
    Engine::Template objectTemplate;
    // Weak: a clone handed out may be destroyed with its new parent. Indices never change.
    std::vector<Engine::Weak<PoolObject>> poolObjects;
    // Indices of the clones now in the pool, so the first in creation order is found at once.
    std::set<size_t> pooledIndices;
    Engine::GameObject* parent;
    PoolBehaviour poolBehaviour;
};

}  // namespace Tavik
