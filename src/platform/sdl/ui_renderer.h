// Draws a scene's UI tree on an SDL renderer.
//
// Order: scene roots in order, each object before its children, siblings in order; on one object
// its graphics in component order. Drawn: every enabled Image and Text on an object active in the
// hierarchy, with the alpha of its canvas groups (CombineCanvasGroups). A RectMask clips its
// subtree to the screen box around its rect (exact for unrotated masks, as scroll views are).
// Positions come from the RectTransform world corners mapped to screen pixels by the root
// Canvas, so scale and rotation apply to sprites and labels alike. A Button whose own
// `interactable` flag is off multiplies its `disabledTint` into every graphic of its subtree.
//
// Cheap on the software renderer (a 15x15 board mid-drag draws in a few milliseconds): opaque
// sprites become solid fills, a tint over an opaque fill folds into it (draw_batch.h), unrotated
// sprites are blitted and only over their covered texels, small sprites are cached per tint so
// they blend without colour modulation, and hidden images cost no transform work.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/math_types.h"

struct SDL_Renderer;

namespace Engine {

class Canvas;
class GameObject;
class Graphic;
class Image;
class Scene;
class Text;
class SdlTextRenderer;
class SdlTextureCache;
class SdlDrawBatch;
struct ScreenFrame;

class SdlUiRenderer {
  public:
    // `renderer` outlives this object.
    explicit SdlUiRenderer(SDL_Renderer* renderer);
    ~SdlUiRenderer();
    SdlUiRenderer(const SdlUiRenderer&) = delete;
    SdlUiRenderer& operator=(const SdlUiRenderer&) = delete;

    // Clears the whole output to `background` and draws the tree; does not present.
    void Render(const Scene& scene, Color background);

    // Textures now held, and created so far (for tests and benchmarks).
    size_t CachedTextureCount() const;
    uint64_t CreatedTextureCount() const;

  private:
    struct Clip {
        bool active = false;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
    };

    // `tint` multiplies the colours of the object's graphics and its subtree's.
    void DrawObject(const GameObject& object, const Canvas* canvas, const Clip& clip, Color tint);
    static float PixelsPerUnit(const GameObject& object, const ScreenFrame& frame);
    // Pixels from the label's left edge, along its line, to its parent's centre, for a label
    // that centres on its parent; nothing for any other.
    static std::optional<float> ParentCentreOf(const Text& label, const ScreenFrame& frame);
    void DrawGraphic(const Graphic& graphic, const ScreenFrame& frame, float pixelsPerUnit,
                     Color tint);
    void DrawImage(const Image& image, const ScreenFrame& frame, float pixelsPerUnit, Color tint);
    // A decoded picture over the frame's bounds (the frame is never rotated in this UI).
    void DrawPicture(const Image& image, const ScreenFrame& frame, Color tint);
    ScreenFrame FrameOf(const GameObject& object, const Canvas* canvas) const;
    Clip Narrow(const Clip& clip, const ScreenFrame& frame) const;
    void ApplyClip(const Clip& clip);

    SDL_Renderer* renderer;
    std::unique_ptr<SdlTextureCache> textures;
    std::unique_ptr<SdlTextRenderer> text;
    std::unique_ptr<SdlDrawBatch> batch;
    std::set<std::string> reportedSprites;
    int outputHeight = 0;
};

}  // namespace Engine
