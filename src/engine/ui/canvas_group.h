// An opacity group: alpha, interactable and input blocking for an element and everything below it.
#pragma once

#include "engine/component.h"

namespace Engine {

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // When set, groups above this one do not affect it.
    bool ignoreParentGroups = false;
};

}  // namespace Engine
