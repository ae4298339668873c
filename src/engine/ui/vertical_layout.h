// Stacks the active children of its element from the top down. The layout runs when asked
// (LayoutNow: an immediate pass) and otherwise once per frame after SetDirty, so code that builds
// many children pays for one pass; inactive children take no room.
#pragma once

#include "engine/component.h"

namespace Engine {

class VerticalLayout : public Component {
  public:
    enum class ChildAlignment { Left, Center, Right };

    float paddingLeft = 0;
    float paddingRight = 0;
    float paddingTop = 0;
    float paddingBottom = 0;
    // Canvas units between two children.
    float spacing = 0;
    ChildAlignment childAlignment = ChildAlignment::Center;
    // Children get the element's width less the horizontal padding.
    bool childControlWidth = false;
    // The element's height becomes the children's total (a scroll view's content).
    bool fitContentHeight = true;

    // Every active child is anchored to the element's top left and placed below the previous one;
    // its own pivot is kept, its height is its rectangle's height.
    void LayoutNow();
    // Asks for a pass at this component's next update.
    void SetDirty() { dirty = true; }

  protected:
    void Start() override { LayoutNow(); }
    void Update() override;

  private:
    bool dirty = false;
};

}  // namespace Engine
