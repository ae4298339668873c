// Procedural sprites: every sprite id the renderer understands, painted as white shapes with
// anti-aliased coverage in alpha at the size they appear on screen (the Image colour tints them).
//
// Vocabulary (unit space of the sprite, y down):
//  Board cell pieces, "cell/<name>", stretched over the cell's rect:
//   background, placed      the whole cell (the board's floor; the tint of a finished line)
//   block                   a filled rounded square
//   hint                    a ring around the end point
//   endUnConnected          an end-point disc 70% of the cell across
//   endTop/Bottom/Left/Right  the disc with a stroke from the centre to that edge
//   straightVertical/Horizontal  a stroke through the cell
//   unconnectedTop/Bottom/Left/Right  a stroke from the centre to that edge, round at the centre
//   cornerTopLeft/TopRight/BottomLeft/BottomRight  strokes from the centre to the two edges,
//                           joined round at the centre
//   topLine/bottomLine/leftLine/rightLine  a hairline divider on that edge (half of the line
//                           between two cells; the neighbour draws the other half)
//   topBorder/bottomBorder/leftBorder/rightBorder  the board's outline along that edge: fills
//                           its rect, which the cell template places outside the cell
//   topLeftCorner/topRightCorner/bottomLeftCorner/bottomRightCorner  the outline where it turns:
//                           a quarter disc around the cell's corner, filling the square beyond it
//   glyph0 ... glyph15      the line symbols (disc, square, triangle up, diamond, plus, cross,
//                           ring, star, triangle down, horizontal bar, vertical bar, hexagon,
//                           hollow square, two dots, half disc, chevron) in a centred square
//   Strokes are 36% of the cell wide and run past the cell's edges, so pieces of neighbouring
//   cells meet as one continuous line.
//  Interface, "ui/<name>":
//   panel (rounded rect, 24 canvas units radius), pill (fully rounded ends), white (plain
//   rect), gradient_v (opaque at the top fading out to the bottom) fill the element's rect;
//   circle, ring, star, lock, check, play, arrow_left, arrow_right, back, undo, reset,
//   hint (a bulb), gear, music, sound, shapes (disc, triangle and square), cursor (a soft disc)
//   fill the centred square.
//  An empty id draws a plain rect; an unknown id draws a plain rect too (the renderer logs it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math_types.h"

namespace Engine {

// White RGBA pixels, rows top to bottom; the shape's coverage is in alpha.
struct SpriteBitmap {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    uint8_t AlphaAt(int x, int y) const {
        return rgba[(static_cast<size_t>(y) * width + x) * 4 + 3];
    }
};

// How one sprite is drawn over a rect: the texture to paint and how it maps onto the rect.
struct SpritePlan {
    std::string id;
    // The id is in the vocabulary (an empty id counts as known: a plain rect).
    bool known = true;
    int textureWidth = 1;
    int textureHeight = 1;
    // Nine-slice border in texture pixels, drawn at this size on screen (corners unscaled,
    // edges and middle stretched); 0 stretches the whole texture over the rect.
    int border = 0;
    // The sprite keeps a square shape: it is drawn into the rect's centred square.
    bool square = false;
    // Identifies the painted texture: equal keys paint equal bitmaps.
    std::string cacheKey;
};

// Plans `id` over a rect of `pixelSize` on-screen pixels. `pixelsPerCanvasUnit` converts sizes
// given in canvas units (a panel's corner radius). With `preserveAspect`, sprites of a square
// nature (cell pieces) keep it. Board cell pieces are painted at their exact whole-pixel size;
// other sizes are quantised (see QuantiseSpriteSize) so a rect that
// changes size every frame reuses textures.
SpritePlan PlanSprite(std::string_view id, Vector2 pixelSize, float pixelsPerCanvasUnit,
                      bool preserveAspect = false);

// Paints the plan's texture.
SpriteBitmap PaintSprite(const SpritePlan& plan);

// The part of `bitmap` with any coverage, in normalised texture coordinates (y down); empty
// (zero width) when nothing is covered.
Rect CoveredArea(const SpriteBitmap& bitmap);

// Whether `id` names a sprite of the vocabulary (or is empty).
bool IsKnownSprite(std::string_view id);

// Texture size for `pixels` on screen: exact whole pixels up to 127, then steps of under 1/64
// of the size (so a scaling tween regenerates a large sprite at most every ~1.6%), at most 2048.
int QuantiseSpriteSize(float pixels);

}  // namespace Engine
