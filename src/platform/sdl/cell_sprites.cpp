// Board cell pieces: strokes, end points, the block, the hint ring, dividers and the outline.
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
constexpr float kBorder = 0.07f;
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
// Rounds the inside of the outline where it turns: the corner square less a disc, so together
// with the two border bands the outline's inner edge curves.
float OutlineCorner(Point p, Point corner) {
    constexpr float kReach = 0.2f;
    float sx = corner.x == 0 ? 1.0f : -1.0f;
    float sy = corner.y == 0 ? 1.0f : -1.0f;
    Point local{(p.x - corner.x) * sx, (p.y - corner.y) * sy};
    float square = RoundedBox(local, {-1, -1}, {kReach, kReach}, 0);
    return Subtract(square, Disc(local, {kReach, kReach}, kReach - kBorder));
}

const std::array<std::pair<std::string_view, SpriteShape>, 31> kCellShapes = {{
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
    {"topBorder", {[](Point p, float) { return TopBand(p, kBorder); }}},
    {"bottomBorder", {[](Point p, float) { return BottomBand(p, kBorder); }}},
    {"leftBorder", {[](Point p, float) { return LeftBand(p, kBorder); }}},
    {"rightBorder", {[](Point p, float) { return RightBand(p, kBorder); }}},
    {"topLeftCorner", {[](Point p, float) {
         return OutlineCorner(p, {0, 0});
     }}},
    {"topRightCorner", {[](Point p, float) {
         return OutlineCorner(p, {1, 0});
     }}},
    {"bottomLeftCorner", {[](Point p, float) {
         return OutlineCorner(p, {0, 1});
     }}},
    {"bottomRightCorner", {[](Point p, float) {
         return OutlineCorner(p, {1, 1});
     }}},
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
