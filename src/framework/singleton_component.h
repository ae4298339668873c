// The base of the framework's managers: one registered instance per concrete type, reached from
// anywhere through T::Instance().
#pragma once

#include "engine/component.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/type_name.h"

namespace Tavik {

template <typename T>
class SingletonComponent : public Engine::Component {
  public:
    // The registered instance; when none is registered, the first active T in the current scene
    // is registered and returned; otherwise a warning is logged and null returned.
    static T* Instance() {
        if (instance) {
            return instance;
        }
        Engine::Scene* scene = Engine::Scene::Current();
        if (T* found = scene ? scene->FindObjectOfType<T>() : nullptr) {
            instance = found;
            registered = found;
            return instance;
        }
        Engine::Log::Warning("[SingletonComponent] Returning null instance for component of type " +
                             Engine::ShortTypeName<T>() + ".");
        return nullptr;
    }

    static bool Exists() { return instance != nullptr; }

    // Registers this component unless another instance is registered (then warns, returns false).
    bool SetInstance() {
        T* self = static_cast<T*>(this);
        if (instance && instance != self) {
            Engine::Log::Warning("[SingletonComponent] Instance already set for type " +
                                 Engine::FullTypeName<T>());
            return false;
        }
        instance = self;
        registered = this;
        return true;
    }

  protected:
    // Subclasses that override Awake must call SingletonComponent<T>::Awake() first.
    void Awake() override { SetInstance(); }

    // The registration ends with the object itself, so a later scene never reaches freed memory.
    ~SingletonComponent() override {
        if (registered == this) {
            instance = nullptr;
            registered = nullptr;
        }
    }

  private:
    static inline T* instance = nullptr;
    // The same object seen as this base, compared in the destructor where T is already gone.
    static inline const SingletonComponent* registered = nullptr;
};

}  // namespace Tavik
