// An opacity group: alpha, interactable and input blocking for an element and everything below it.
// Groups combine down the tree: alphas multiply, the flags must hold in every group on the way.
#pragma once

#include "engine/component.h"

namespace Engine {

class GameObject;

class CanvasGroup : public Component {
  public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    // When set, groups above this one do not affect it.
    bool ignoreParentGroups = false;
};

// What the enabled groups on an object and its ancestors add up to.
struct CombinedCanvasGroup {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

// Walks from `object` up to the root, stopping after a group that ignores its parents; disabled
// groups are skipped.
CombinedCanvasGroup CombineCanvasGroups(const GameObject& object);

}  // namespace Engine
