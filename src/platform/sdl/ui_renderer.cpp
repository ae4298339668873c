// Walks the UI tree and draws sprites and labels.
#include "platform/sdl/ui_renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"
#include "platform/sdl/draw_batch.h"
#include "platform/sdl/sdl_draw.h"
#include "platform/sdl/sprite_geometry.h"
#include "platform/sdl/sprite_painter.h"
#include "platform/sdl/text_renderer.h"
#include "platform/sdl/texture_cache.h"

namespace Engine {
namespace {

// Draws a frame by walking the scene depth first from its roots, passing the canvas, the clip and
// the tint down by value so that siblings cannot affect each other. An object's rect becomes a
// screen frame, and its graphics are drawn from that frame. Most sprites are queued in a shared
// batch, while labels, decoded pictures and clip changes act on the SDL renderer directly. The
// batch therefore has to be flushed before any of those, or the painting order and the clipping
// would go wrong.
Uint8 Channel(float value) {
    // Clamping first keeps an out-of-range colour from wrapping in 8 bits, and rounding rather
    // than truncating maps 0.5 to 128.
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

bool IsDrawn(const Component* component) {
    return component->Enabled() && !component->IsRemoved();
}

// Only the button's own flag dims it: a popup's group blocking input while it fades in or out
// must not flash its buttons.
Color DisabledTintOf(const GameObject& object) {
    const auto* button = object.GetComponent<Button>();
    return button && IsDrawn(button) && !button->interactable ? button->disabledTint
                                                              : Color::White();
}

}  // namespace

// The text renderer and the batch are built on `*textures`, so the header must keep `textures`
// declared before both: members are built in declaration order and destroyed in reverse.
SdlUiRenderer::SdlUiRenderer(SDL_Renderer* sdlRenderer)
    : renderer(sdlRenderer),
      textures(std::make_unique<SdlTextureCache>(sdlRenderer)),
      text(std::make_unique<SdlTextRenderer>(sdlRenderer, *textures)),
      batch(std::make_unique<SdlDrawBatch>(sdlRenderer, *textures)) {}

// Defaulted here rather than in the header, where the types held by the unique_ptr members are
// only forward declared and could not be deleted.
SdlUiRenderer::~SdlUiRenderer() = default;

size_t SdlUiRenderer::CachedTextureCount() const {
    return textures->Size();
}
uint64_t SdlUiRenderer::CreatedTextureCount() const {
    return textures->CreatedCount();
}

void SdlUiRenderer::Render(const Scene& scene, Color background) {
    int outputWidth = 0;
    // The height is kept in a member because FrameOf needs it to flip y for objects without a
    // canvas.
    SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight);
    // Roots start with an inactive Clip that is never applied by itself, so a clip rect left on
    // the renderer would still cut them.
    SDL_RenderSetClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, Channel(background.r), Channel(background.g),
                           Channel(background.b), 255);
    SDL_RenderClear(renderer);
    for (size_t i = 0; i < scene.RootCount(); ++i) {
        DrawObject(*scene.GetRoot(i), nullptr, Clip{}, Color::White());
    }
    // Sprites queued since the last flush are drawn here, while the frame's textures are still in
    // use; EndFrame must come after this.
    batch->Flush();
    SDL_RenderSetClipRect(renderer, nullptr);
    textures->EndFrame();
}

// World y grows upwards and screen y downwards. Without a canvas, a point at y 900 on a 960 pixel
// high output lands at 60. The result is the top left corner plus two edge vectors, so a rotated
// rect keeps its rotation.
ScreenFrame SdlUiRenderer::FrameOf(const GameObject& object, const Canvas* canvas) const {
    Vector2 world[4];
    object.Transform().GetWorldCorners(world);
    auto toScreen = [&](Vector2 w) {
        return canvas ? canvas->WorldToScreen(w)
                      : Vector2{w.x, static_cast<float>(outputHeight) - w.y};
    };
    Vector2 bottomLeft = toScreen(world[0]);
    Vector2 topLeft = toScreen(world[1]);
    Vector2 topRight = toScreen(world[2]);
    return {topLeft, topRight - topLeft, bottomLeft - topLeft};
}

void SdlUiRenderer::DrawObject(const GameObject& object, const Canvas* canvas, const Clip& clip,
                               Color tint) {
    // Returning here skips the whole subtree, so children need no check of their ancestors' state.
    if (!object.ActiveSelf() || object.IsRemoved()) {
        return;
    }
    // Only the outermost canvas lays out the screen; nested ones inherit its mapping.
    if (!canvas) {
        canvas = object.GetComponent<Canvas>();
    }
    // The frame and the group alpha are worked out only for objects that draw or clip: most of a
    // board's images are hidden at any time.
    std::optional<ScreenFrame> frame;
    auto frameOf = [&]() -> const ScreenFrame& {
        if (!frame) {
            frame = FrameOf(object, canvas);
        }
        return *frame;
    };
    // The product is also handed to the children, so disabled buttons nested in one another add
    // up: two tints of 0.5 give 0.25.
    tint = tint * DisabledTintOf(object);
    std::optional<float> alpha;
    for (const auto& component : object.Components()) {
        if (!IsDrawn(component.get())) {
            continue;
        }
        const auto* graphic = dynamic_cast<const Graphic*>(component.get());
        if (!graphic) {
            continue;
        }
        if (!alpha) {
            alpha = CombineCanvasGroups(object).alpha;
        }
        // The alpha belongs to the object, so none of its other graphics could show either. The
        // children are still visited, and each works out its own group alpha.
        if (*alpha <= 0) {
            break;
        }
        // Alpha goes into a copy only. The children combine their canvas groups themselves, so
        // passing it down in `tint` would apply it twice.
        Color graphicTint = tint;
        graphicTint.a *= *alpha;
        DrawGraphic(*graphic, frameOf(), PixelsPerUnit(object, frameOf()), graphicTint);
    }
    Clip childClip = clip;
    const auto* mask = object.GetComponent<RectMask>();
    bool masked = mask && IsDrawn(mask);
    if (masked) {
        // The object's own graphics are already drawn at this point, so the mask cuts only its
        // children.
        childClip = Narrow(clip, frameOf());
        // Nothing of the subtree can show. The clip has not been applied yet, so there is none to
        // restore.
        if (childClip.width <= 0 || childClip.height <= 0) {
            return;
        }
        ApplyClip(childClip);
    }
    for (size_t i = 0; i < object.ChildCount(); ++i) {
        DrawObject(*object.GetChild(i), canvas, childClip, tint);
    }
    // Puts the caller's clip back for the siblings that are drawn next.
    if (masked) {
        ApplyClip(clip);
    }
}

std::optional<float> SdlUiRenderer::ParentCentreOf(const Text& label, const ScreenFrame& frame) {
    const GameObject* object = label.GetGameObject();
    const GameObject* parent = object ? object->Parent() : nullptr;
    if (!label.centreOnParent || !parent) {
        return std::nullopt;
    }
    Rect outer = parent->Transform().GetRect();
    // The parent's centre is converted to the label's own space, where its rect is known. With
    // own.x -50, own.width 100, a centre at x 0 and a frame 200 pixels wide, the result is (0 +
    // 50) / 100 * 200 = 100 pixels.
    Vector2 centre =
        object->Transform().ParentToLocal({outer.x + outer.width / 2, outer.y + outer.height / 2});
    Rect own = object->Transform().GetRect();
    if (own.width == 0) {
        return std::nullopt;
    }
    return (centre.x - own.x) / own.width * frame.Width();
}

// A rect 50 units high shown 100 pixels high gives 2. A rect without height has no such ratio, so
// the object's world scale stands in for it.
float SdlUiRenderer::PixelsPerUnit(const GameObject& object, const ScreenFrame& frame) {
    Rect rect = object.Transform().GetRect();
    return rect.height != 0 ? frame.Height() / std::fabs(rect.height)
                            : std::fabs(object.Transform().LossyScale().y);
}

void SdlUiRenderer::DrawGraphic(const Graphic& graphic, const ScreenFrame& frame,
                                float pixelsPerUnit, Color tint) {
    if (const auto* image = dynamic_cast<const Image*>(&graphic)) {
        DrawImage(*image, frame, pixelsPerUnit, tint);
    } else if (const auto* label = dynamic_cast<const Text*>(&graphic)) {
        // The label is not drawn through the batch, so sprites queued earlier must reach the
        // renderer first or they would cover it.
        batch->Flush();
        text->Draw(*label, frame, pixelsPerUnit, tint, ParentCentreOf(*label, frame));
    }
}

void SdlUiRenderer::DrawImage(const Image& image, const ScreenFrame& frame, float pixelsPerUnit,
                              Color tint) {
    Vector2 pixelSize{frame.Width(), frame.Height()};
    if (pixelSize.x <= 0 || pixelSize.y <= 0) {
        return;
    }
    if (image.picture) {
        DrawPicture(image, frame, tint);
        return;
    }
    SpritePlan plan = PlanSprite(image.spriteId, pixelSize, pixelsPerUnit, image.preserveAspect);
    // insert() reports true only for an id not seen before, so a missing sprite is logged once and
    // not every frame.
    if (!plan.known && reportedSprites.insert(image.spriteId).second) {
        Log::Warning("unknown sprite \"" + image.spriteId + "\": drawn as a plain rect");
    }
    SpriteCoverage coverage = textures->Coverage(plan);
    if (coverage.covered.width <= 0) {
        return;
    }
    SpriteFill fill{image.fillAmount, image.fillMethod, image.fillOrigin, image.fillClockwise};
    Color color = image.color * tint;
    std::vector<SpritePolygon> polygons = SpritePolygons(plan, pixelSize, fill);
    // An opaque sprite whose polygons reduce to boxes needs no texture, just solid fills. When
    // they do not reduce, it falls through to the textured draw below.
    if (coverage.opaque) {
        if (std::optional<std::vector<PixelBox>> boxes = PolygonsAsBoxes(polygons, frame)) {
            batch->Fill(*boxes, color);
            return;
        }
    }
    batch->Draw(std::move(plan), std::move(polygons), frame, color);
}

void SdlUiRenderer::DrawPicture(const Image& image, const ScreenFrame& frame, Color tint) {
    const Picture& picture = *image.picture;
    // The products are computed in size_t so that large dimensions cannot overflow int. A buffer
    // shorter than width * height * 4 bytes would be read past its end by the row copies below.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() < size_t(picture.width) * size_t(picture.height) * 4) {
        return;
    }
    batch->Flush();
    SDL_Texture* texture =
        textures->Get("picture:" + std::to_string(picture.serial), [&picture]() -> SDL_Surface* {
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(
                0, picture.width, picture.height, 32, SDL_PIXELFORMAT_RGBA32);
            if (!surface) {
                return nullptr;
            }
            // Copied row by row because the surface's pitch may be larger than width * 4, while
            // the source rows are tightly packed.
            for (int y = 0; y < picture.height; ++y) {
                std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch,
                            picture.rgba.data() + size_t(y) * size_t(picture.width) * 4,
                            size_t(picture.width) * 4);
            }
            return surface;
        });
    if (!texture) {
        return;
    }
    Vector2 corners[4] = {frame.At(0, 0), frame.At(1, 0), frame.At(1, 1), frame.At(0, 1)};
    Rect bounds = BoundingRect(corners, 4);
    // The smaller ratio makes the whole picture fit, and the rest is split evenly. A 200x100
    // picture in a 100x100 box gets scale 0.5, so it is 100x50 and starts 25 pixels lower.
    if (image.preserveAspect) {
        float scale = std::min(bounds.width / float(picture.width),
                               bounds.height / float(picture.height));
        float width = float(picture.width) * scale;
        float height = float(picture.height) * scale;
        bounds = {bounds.x + (bounds.width - width) / 2, bounds.y + (bounds.height - height) / 2,
                  width, height};
    }
    auto channel = [](float value) {
        return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
    };
    Color color = image.color * tint;
    // SDL keeps these modulation values on the texture, so they are set before each copy and never
    // carry over from an earlier draw.
    SDL_SetTextureColorMod(texture, channel(color.r), channel(color.g), channel(color.b));
    SDL_SetTextureAlphaMod(texture, channel(color.a));
    SDL_FRect target{bounds.x, bounds.y, bounds.width, bounds.height};
    SDL_RenderCopyF(renderer, texture, nullptr, &target);
}

SdlUiRenderer::Clip SdlUiRenderer::Narrow(const Clip& clip, const ScreenFrame& frame) const {
    Vector2 corners[4] = {frame.At(0, 0), frame.At(1, 0), frame.At(1, 1), frame.At(0, 1)};
    Rect bounds = BoundingRect(corners, 4);
    // Edges are rounded rather than sizes, so masks that share an edge meet on the same pixel:
    // 10.4 to 20.6 becomes 10 to 21, 11 wide. When the boxes do not overlap, the width or height
    // can come out negative, which DrawObject treats as empty.
    int left = static_cast<int>(std::lround(bounds.x));
    int top = static_cast<int>(std::lround(bounds.y));
    int right = static_cast<int>(std::lround(bounds.xMax()));
    int bottom = static_cast<int>(std::lround(bounds.yMax()));
    if (clip.active) {
        left = std::max(left, clip.x);
        top = std::max(top, clip.y);
        right = std::min(right, clip.x + clip.width);
        bottom = std::min(bottom, clip.y + clip.height);
    }
    return {true, left, top, right - left, bottom - top};
}

void SdlUiRenderer::ApplyClip(const Clip& clip) {
    // Queued sprites belong to the old clip and must be drawn before it changes.
    batch->Flush();
    if (!clip.active) {
        SDL_RenderSetClipRect(renderer, nullptr);
        return;
    }
    SDL_Rect rect{clip.x, clip.y, clip.width, clip.height};
    SDL_RenderSetClipRect(renderer, &rect);
}

}  // namespace Engine
