// Fits an element's top and bottom edges into the device's safe area (clear of notches and
// system bars) once, when it first runs.
#pragma once

#include "framework/ui_component.h"

namespace Tavik {

class AdjustRectTransformForSafeArea : public UIComponent {
  public:
    // Moves the top edge down by the safe area's top inset and the bottom edge up by its bottom
    // inset, both measured from the root canvas's edges and converted to its units (also inside a
    // nested canvas); x is kept.
    // Where the canvas is letterboxed, an inset lying in the bar needs no room and counts as 0.
    // Without a device or a canvas nothing changes.
    void AdjustScreen();

  protected:
    // Subclasses that override Start call this first.
    void Start() override { AdjustScreen(); }
};

}  // namespace Tavik
