// Board cell pieces: strokes, end points, the block, the hint ring, dividers, the outline and the
// line symbols.
#include <array>
#include <utility>

#include "platform/sdl/sprite_catalog.h"

namespace Engine {
namespace {

using namespace SpriteShapes;

constexpr Point kCentre{0.5f, 0.5f};
// Half of the 36%-wide stroke.
constexpr float kStroke = 0.18f;
// Radius of the end-point disc, 70% of the cell across.
constexpr float kEndRadius = 0.35f;
constexpr float kDivider = 0.012f;
// Stroke ends lie well outside the cell so a stroke is straight (and fully covered) where it
// crosses into the neighbour.
constexpr Point kTop{0.5f, -1};
constexpr Point kBottom{0.5f, 2};
constexpr Point kLeft{-1, 0.5f};
constexpr Point kRight{2, 0.5f};

float Stub(Point p, Point edge) {
    return Capsule(p, kCentre, edge, kStroke);
}
float EndWith(Point p, Point edge) {
    return Union(Disc(p, kCentre, kEndRadius), Stub(p, edge));
}
float Corner(Point p, Point a, Point b) {
    return Union(Stub(p, a), Stub(p, b));
}
float Whole(Point p) {
    return RoundedBox(p, {-1, -1}, {2, 2}, 0);
}
// A band `width` units deep inside the cell along one edge.
float TopBand(Point p, float width) {
    return RoundedBox(p, {-1, -1}, {2, width}, 0);
}
float BottomBand(Point p, float width) {
    return RoundedBox(p, {-1, 1 - width}, {2, 2}, 0);
}
float LeftBand(Point p, float width) {
    return RoundedBox(p, {-1, -1}, {width, 2}, 0);
}
float RightBand(Point p, float width) {
    return RoundedBox(p, {1 - width, -1}, {2, 2}, 0);
}
// Dividers stay at least half a pixel deep so the two halves make a visible hairline.
float DividerWidth(float pixel) {
    return kDivider > pixel / 2 ? kDivider : pixel / 2;
}
// The outline's corner piece fills the square beyond a cell's corner: a quarter disc around
// that corner (`corner` in the square's unit space), so the outline turns round.
float OutlineCorner(Point p, Point corner) {
    return Disc(p, corner, 1);
}

// The line symbols: sixteen glyphs in the unit square, each a different outline at a glance
// (filled, hollow, crossed, pointed, split), painted dark over a line's colour.
template <int Glyph>
float GlyphShape(Point p, float /*pixel*/) {
    constexpr Point c = kCentre;
    constexpr float kBar = 0.14f;
    switch (Glyph) {
        case 0:  // disc
            return Disc(p, c, 0.42f);
        case 1:  // square
            return RoundedBox(p, {0.14f, 0.14f}, {0.86f, 0.86f}, 0.04f);
        case 2:  // triangle pointing up
            return Polygon(p, {{0.5f, 0.06f}, {0.96f, 0.9f}, {0.04f, 0.9f}}, 0.02f);
        case 3:  // diamond
            return Polygon(p, {{0.5f, 0.02f}, {0.98f, 0.5f}, {0.5f, 0.98f}, {0.02f, 0.5f}});
        case 4:  // plus
            return Union(RoundedBox(p, {0.5f - kBar, 0.04f}, {0.5f + kBar, 0.96f}, 0),
                         RoundedBox(p, {0.04f, 0.5f - kBar}, {0.96f, 0.5f + kBar}, 0));
        case 5:  // cross
            return Union(Capsule(p, {0.14f, 0.14f}, {0.86f, 0.86f}, kBar),
                         Capsule(p, {0.86f, 0.14f}, {0.14f, 0.86f}, kBar));
        case 6:  // ring
            return Ring(p, c, 0.32f, 0.2f);
        case 7:  // five-pointed star
            return Polygon(p, {{0.5f, 0.0f},
                               {0.62f, 0.36f},
                               {1.0f, 0.37f},
                               {0.69f, 0.6f},
                               {0.8f, 0.97f},
                               {0.5f, 0.75f},
                               {0.2f, 0.97f},
                               {0.31f, 0.6f},
                               {0.0f, 0.37f},
                               {0.38f, 0.36f}});
        case 8:  // triangle pointing down
            return Polygon(p, {{0.04f, 0.1f}, {0.96f, 0.1f}, {0.5f, 0.94f}}, 0.02f);
        case 9:  // horizontal bar
            return RoundedBox(p, {0.04f, 0.5f - kBar - 0.03f}, {0.96f, 0.5f + kBar + 0.03f}, 0.04f);
        case 10:  // vertical bar
            return RoundedBox(p, {0.5f - kBar - 0.03f, 0.04f}, {0.5f + kBar + 0.03f, 0.96f}, 0.04f);
        case 11:  // hexagon
            return Polygon(p, {{0.27f, 0.1f},
                               {0.73f, 0.1f},
                               {0.96f, 0.5f},
                               {0.73f, 0.9f},
                               {0.27f, 0.9f},
                               {0.04f, 0.5f}});
        case 12:  // hollow square
            return Subtract(RoundedBox(p, {0.08f, 0.08f}, {0.92f, 0.92f}, 0.04f),
                            RoundedBox(p, {0.3f, 0.3f}, {0.7f, 0.7f}, 0));
        case 13:  // two dots side by side
            return Union(Disc(p, {0.24f, 0.5f}, 0.22f), Disc(p, {0.76f, 0.5f}, 0.22f));
        case 14:  // half disc, flat side down
            return Intersect(Disc(p, {0.5f, 0.72f}, 0.46f), RoundedBox(p, {-1, -1}, {2, 0.72f}, 0));
        default:  // chevron pointing up
            return Polygon(p, {{0.5f, 0.12f},
                               {0.98f, 0.6f},
                               {0.8f, 0.8f},
                               {0.5f, 0.5f},
                               {0.2f, 0.8f},
                               {0.02f, 0.6f}});
    }
}

const std::array<std::pair<std::string_view, SpriteShape>, 47> kCellShapes = {{
    {"background", {[](Point p, float) { return Whole(p); }}},
    {"placed", {[](Point p, float) { return Whole(p); }}},
    {"block", {[](Point p, float) {
         return RoundedBox(p, {0.08f, 0.08f}, {0.92f, 0.92f}, 0.16f);
     }}},
    {"hint", {[](Point p, float) { return Ring(p, kCentre, 0.435f, 0.06f); }}},
    {"endUnConnected", {[](Point p, float) { return Disc(p, kCentre, kEndRadius); }}},
    {"endTop", {[](Point p, float) { return EndWith(p, kTop); }}},
    {"endBottom", {[](Point p, float) { return EndWith(p, kBottom); }}},
    {"endLeft", {[](Point p, float) { return EndWith(p, kLeft); }}},
    {"endRight", {[](Point p, float) { return EndWith(p, kRight); }}},
    {"straightVertical", {[](Point p, float) { return Capsule(p, kTop, kBottom, kStroke); }}},
    {"straightHorizontal", {[](Point p, float) { return Capsule(p, kLeft, kRight, kStroke); }}},
    {"unconnectedTop", {[](Point p, float) { return Stub(p, kTop); }}},
    {"unconnectedBottom", {[](Point p, float) { return Stub(p, kBottom); }}},
    {"unconnectedLeft", {[](Point p, float) { return Stub(p, kLeft); }}},
    {"unconnectedRight", {[](Point p, float) { return Stub(p, kRight); }}},
    {"cornerTopLeft", {[](Point p, float) { return Corner(p, kTop, kLeft); }}},
    {"cornerTopRight", {[](Point p, float) { return Corner(p, kTop, kRight); }}},
    {"cornerBottomLeft", {[](Point p, float) { return Corner(p, kBottom, kLeft); }}},
    {"cornerBottomRight", {[](Point p, float) { return Corner(p, kBottom, kRight); }}},
    {"topLine", {[](Point p, float pixel) { return TopBand(p, DividerWidth(pixel)); }}},
    {"bottomLine", {[](Point p, float pixel) { return BottomBand(p, DividerWidth(pixel)); }}},
    {"leftLine", {[](Point p, float pixel) { return LeftBand(p, DividerWidth(pixel)); }}},
    {"rightLine", {[](Point p, float pixel) { return RightBand(p, DividerWidth(pixel)); }}},
    // The outline's pieces fill their own rects, which lie outside the cell (grid_cell.h).
    {"topBorder", {[](Point p, float) { return Whole(p); }}},
    {"bottomBorder", {[](Point p, float) { return Whole(p); }}},
    {"leftBorder", {[](Point p, float) { return Whole(p); }}},
    {"rightBorder", {[](Point p, float) { return Whole(p); }}},
    {"topLeftCorner", {[](Point p, float) {
         return OutlineCorner(p, {1, 1});
     }}},
    {"topRightCorner", {[](Point p, float) {
         return OutlineCorner(p, {0, 1});
     }}},
    {"bottomLeftCorner", {[](Point p, float) {
         return OutlineCorner(p, {1, 0});
     }}},
    {"bottomRightCorner", {[](Point p, float) {
         return OutlineCorner(p, {0, 0});
     }}},
    {"glyph0", {GlyphShape<0>}},
    {"glyph1", {GlyphShape<1>}},
    {"glyph2", {GlyphShape<2>}},
    {"glyph3", {GlyphShape<3>}},
    {"glyph4", {GlyphShape<4>}},
    {"glyph5", {GlyphShape<5>}},
    {"glyph6", {GlyphShape<6>}},
    {"glyph7", {GlyphShape<7>}},
    {"glyph8", {GlyphShape<8>}},
    {"glyph9", {GlyphShape<9>}},
    {"glyph10", {GlyphShape<10>}},
    {"glyph11", {GlyphShape<11>}},
    {"glyph12", {GlyphShape<12>}},
    {"glyph13", {GlyphShape<13>}},
    {"glyph14", {GlyphShape<14>}},
    {"glyph15", {GlyphShape<15>}},
}};

}  // namespace

const SpriteShape* FindCellShape(std::string_view name) {
    for (const auto& [shapeName, shape] : kCellShapes) {
        if (shapeName == name) {
            return &shape;
        }
    }
    return nullptr;
}

}  // namespace Engine
