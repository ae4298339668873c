// Component state changes and routine starting.
#include "engine/component.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace Engine {

RectTransform& Component::Transform() const {
    return gameObject->Transform();
}

Scene* Component::GetScene() const {
    return gameObject ? gameObject->GetScene() : nullptr;
}

Services& Component::GetServices() const {
    return GetScene()->GetServices();
}

// The flag changes even without a scene. Callbacks and the refresh need one, so a component still
// being built just keeps its new setting.
void Component::SetEnabled(bool value) {
    if (enabled == value) {
        return;
    }
    enabled = value;
    if (gameObject && gameObject->GetScene()) {
        gameObject->RefreshComponent(*this, gameObject->ActiveInHierarchy());
        // enableNotified is cleared before the call, so code in OnDisable that enables the
        // component again doesn't have its new state overwritten afterwards.
        if (!value && enableNotified) {
            enableNotified = false;
            OnDisable();
        }
    }
}

bool Component::IsActiveAndEnabled() const {
    return enabled && !removed && gameObject && gameObject->ActiveInHierarchy();
}

RoutineId Component::StartRoutine(Routine routine) {
    Scene* scene = GetScene();
    // GetScene() is null without a game object, so testing the scene first protects the gameObject
    // call. The enabled flag isn't tested: a disabled component on an active object can still
    // start routines.
    if (!scene || removed || !gameObject->ActiveInHierarchy()) {
        Log::Error("Routine couldn't be started because the game object '" +
                   (gameObject ? gameObject->Name() : std::string("?")) + "' is inactive");
        return 0;
    }
    return scene->Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    if (Scene* scene = GetScene()) {
        scene->Routines().Stop(id);
    }
}

void Component::StopAllRoutines() {
    if (Scene* scene = GetScene()) {
        scene->Routines().StopAllOf(this);
    }
}

}  // namespace Engine
