// The root of a UI tree: lays out the reference resolution (portrait 1080x1920) on the screen,
// scaled to fit and centred, so a screen of another aspect shows bars rather than a stretched UI.
#pragma once

#include "engine/component.h"
#include "engine/math_types.h"

namespace Engine {

class Canvas : public Component {
  public:
    Vector2 referenceResolution{1080, 1920};

    // Screen pixels per canvas unit.
    float ScaleFactor() const { return scaleFactor; }
    Vector2 ScreenSize() const { return screenSize; }
    // Fits the canvas to a screen of `size` pixels; the root transform then maps canvas units to
    // world space (screen pixels, y up).
    void ApplyScreen(Vector2 size);

    // Screen pixels (origin top left, y down) to world space (y up) and back.
    Vector2 ScreenToWorld(Vector2 screenPoint) const {
        return {screenPoint.x, screenSize.y - screenPoint.y};
    }
    Vector2 WorldToScreen(Vector2 world) const { return {world.x, screenSize.y - world.y}; }

  protected:
    void Awake() override;

  private:
    float scaleFactor = 1;
    Vector2 screenSize{1080, 1920};
};

}  // namespace Engine
