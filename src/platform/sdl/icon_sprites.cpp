// The interface icon set: simple filled glyphs in a unit square, drawn in the element's centred
// square and tinted by the Image colour.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/sdl/sprite_catalog.h"

namespace Engine {
namespace {

using namespace SpriteShapes;

// Describes each icon as a function of a point in the unit square, with y growing downwards, built
// by joining and cutting simple primitives. The table at the end pairs icon names with these
// functions, and FindIconShape hands out pointers into it. Strokes that continue an arc use half
// the arc's thickness as their radius, and parts meant to join overlap, so coordinates within one
// icon depend on each other.
constexpr Point kCentre{0.5f, 0.5f};
constexpr float kDegrees = std::numbers::pi_v<float> / 180;

// Subtracting the sine makes angles run counter-clockwise on screen although y points down: 0 is
// right and 90 is the top.
Point OnCircle(Point centre, float radius, float degrees) {
    return {centre.x + radius * std::cos(degrees * kDegrees),
            centre.y - radius * std::sin(degrees * kDegrees)};
}

// A triangular arrowhead at the counter-clockwise end of an arc ending at `degrees`.
float ArcHead(Point p, Point centre, float radius, float degrees, float size) {
    Point end = OnCircle(centre, radius, degrees);
    float r = degrees * kDegrees;
    // The direction of travel as the angle grows, the derivative of OnCircle: at 0 degrees it is
    // (0, -1), straight up. `outward` is the radius direction at the same point.
    Point forward{-std::sin(r), -std::cos(r)};
    Point outward{std::cos(r), -std::sin(r)};
    Point tip{end.x + forward.x * size, end.y + forward.y * size};
    // The base corners sit a tenth of `size` behind the arc's end, so the head overlaps the stroke
    // instead of just touching it.
    Point a{end.x + outward.x * size - forward.x * size * 0.1f,
            end.y + outward.y * size - forward.y * size * 0.1f};
    Point b{end.x - outward.x * size - forward.x * size * 0.1f,
            end.y - outward.y * size - forward.y * size * 0.1f};
    return Polygon(p, {tip, a, b}, 0.01f);
}

float Star(Point p) {
    constexpr float kOuter = 0.47f;
    constexpr float kInner = 0.2f;
    // Below the middle because the star reaches 0.47 up but only about 0.38 down, which gives a
    // span from 0.06 to 0.91.
    Point centre{0.5f, 0.53f};
    std::array<Point, 10> v;
    for (int i = 0; i < 10; ++i) {
        // Even corners are tips and odd ones notches, 36 degrees apart, starting with a tip at the
        // top.
        v[static_cast<size_t>(i)] =
            OnCircle(centre, i % 2 == 0 ? kOuter : kInner, 90.0f + 36.0f * i);
    }
    return Polygon(p, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]}, 0.02f);
}

float Lock(Point p) {
    float body = RoundedBox(p, {0.2f, 0.44f}, {0.8f, 0.9f}, 0.08f);
    // The legs stand at 0.5 ± 0.18, right under the ends of the arc, and run down to 0.5, past the
    // body's top at 0.44, so the shackle joins the body.
    float shackle = Union(Arc(p, {0.5f, 0.38f}, 0.18f, 0.085f, 0, 180),
                          Union(Capsule(p, {0.32f, 0.38f}, {0.32f, 0.5f}, 0.0425f),
                                Capsule(p, {0.68f, 0.38f}, {0.68f, 0.5f}, 0.0425f)));
    float keyhole =
        Union(Disc(p, {0.5f, 0.62f}, 0.06f), Capsule(p, {0.5f, 0.62f}, {0.5f, 0.76f}, 0.03f));
    return Union(Subtract(body, keyhole), shackle);
}

float Gear(Point p) {
    float shape = Disc(p, kCentre, 0.3f);
    for (int k = 0; k < 8; ++k) {
        float a = k * 45.0f * kDegrees;
        Point d = p - kCentre;
        // Turns the point rather than the tooth, so one box along the x axis serves all eight. `q`
        // is relative to the centre, hence the box's coordinates around zero; it starts at 0.2,
        // inside the 0.3 disc, to leave no gap.
        Point q{d.x * std::cos(a) + d.y * std::sin(a), -d.x * std::sin(a) + d.y * std::cos(a)};
        shape = Union(shape, RoundedBox(q, {0.2f, -0.075f}, {0.46f, 0.075f}, 0.03f));
    }
    return Subtract(shape, Disc(p, kCentre, 0.12f));
}

float Music(Point p) {
    float heads = Union(Disc(p, {0.31f, 0.74f}, 0.11f), Disc(p, {0.71f, 0.66f}, 0.11f));
    // Each stem is flush with its head's right side: 0.31 + 0.11 and 0.385 + 0.035 are both 0.42.
    // The beam spans the stems' outer edges, 0.35 to 0.82, and must move with them.
    float stems = Union(Capsule(p, {0.385f, 0.74f}, {0.385f, 0.26f}, 0.035f),
                        Capsule(p, {0.785f, 0.66f}, {0.785f, 0.18f}, 0.035f));
    float beam =
        Polygon(p, {{0.35f, 0.22f}, {0.82f, 0.12f}, {0.82f, 0.26f}, {0.35f, 0.36f}}, 0.01f);
    return Union(heads, Union(stems, beam));
}

float Sound(Point p) {
    float speaker = Polygon(p,
                            {{0.12f, 0.38f},
                             {0.28f, 0.38f},
                             {0.48f, 0.2f},
                             {0.48f, 0.8f},
                             {0.28f, 0.62f},
                             {0.12f, 0.62f}},
                            0.02f);
    // Both arcs are centred on 0 degrees, facing right: -45 with a sweep of 90 ends at 45, and -50
    // with 100 ends at 50.
    float waves = Union(Arc(p, {0.5f, 0.5f}, 0.15f, 0.07f, -45, 90),
                        Arc(p, {0.5f, 0.5f}, 0.3f, 0.07f, -50, 100));
    return Union(speaker, waves);
}

float Undo(Point p) {
    Point centre{0.56f, 0.55f};
    // The right half of a circle, from its bottom (0.56, 0.8) to its top (0.56, 0.3), where the
    // two straight strokes take over.
    float curve = Arc(p, centre, 0.25f, 0.1f, -90, 180);
    float top = Capsule(p, {0.56f, 0.3f}, {0.36f, 0.3f}, 0.05f);
    float bottom = Capsule(p, {0.56f, 0.8f}, {0.3f, 0.8f}, 0.05f);
    float head = Polygon(p, {{0.14f, 0.3f}, {0.38f, 0.12f}, {0.38f, 0.48f}}, 0.015f);
    return Union(Union(curve, top), Union(bottom, head));
}

float Reset(Point p) {
    Point centre{0.5f, 0.53f};
    // Starts at 110 and sweeps 290 degrees, ending at 400, which is 40: the angle ArcHead is given
    // below. Changing the start or the sweep means changing that angle too.
    float curve = Arc(p, centre, 0.28f, 0.1f, 110, 290);
    return Union(curve, ArcHead(p, centre, 0.28f, 40, 0.14f));
}

float Bulb(Point p) {
    float glass = Disc(p, {0.5f, 0.4f}, 0.26f);
    float neck = RoundedBox(p, {0.37f, 0.54f}, {0.63f, 0.74f}, 0.04f);
    // Its top edge is at 0.785 and the neck ends at 0.74, so a thin gap sets the base apart.
    float base = Capsule(p, {0.42f, 0.83f}, {0.58f, 0.83f}, 0.045f);
    return Union(Union(glass, neck), base);
}

// Points left when `tipX` is less than `wingX`, otherwise right. The two arrows are mirror images
// about 0.5: 0.36 and 0.62 against 0.64 and 0.38.
float Chevron(Point p, float tipX, float wingX) {
    return Union(Capsule(p, {wingX, 0.2f}, {tipX, 0.5f}, 0.07f),
                 Capsule(p, {tipX, 0.5f}, {wingX, 0.8f}, 0.07f));
}

// A cut gem: a flat table over a pointed base, with the girdle line cut out.
float Diamond(Point p) {
    float gem = Polygon(
        p, {{0.3f, 0.18f}, {0.7f, 0.18f}, {0.92f, 0.4f}, {0.5f, 0.86f}, {0.08f, 0.4f}}, 0.02f);
    // The cut ends short of the gem's widest corners at 0.08 and 0.92, so it does not split the
    // outline.
    return Subtract(gem, Capsule(p, {0.12f, 0.4f}, {0.88f, 0.4f}, 0.018f));
}

// The gift box's bottom with its ribbon marked by two thin cuts; the lid sits above it.
float GiftBase(Point p) {
    // The top at 0.44 leaves a gap of 0.03 below the lid's bottom edge at 0.41 when both icons are
    // drawn in the same square.
    float box = RoundedBox(p, {0.16f, 0.44f}, {0.84f, 0.9f}, 0.04f);
    float cuts = Union(Capsule(p, {0.43f, 0.44f}, {0.43f, 0.9f}, 0.012f),
                       Capsule(p, {0.57f, 0.44f}, {0.57f, 0.9f}, 0.012f));
    return Subtract(box, cuts);
}

// The lid with a bow of two loops.
float GiftLid(Point p) {
    float lid = RoundedBox(p, {0.1f, 0.29f}, {0.9f, 0.41f}, 0.03f);
    float bow = Union(Ring(p, {0.39f, 0.2f}, 0.08f, 0.045f), Ring(p, {0.61f, 0.2f}, 0.08f, 0.045f));
    return Union(lid, bow);
}

float Home(Point p) {
    float roof = Polygon(p, {{0.5f, 0.14f}, {0.88f, 0.48f}, {0.12f, 0.48f}}, 0.03f);
    float body = RoundedBox(p, {0.24f, 0.44f}, {0.76f, 0.84f}, 0.03f);
    // Reaches to 0.9, past the body's bottom at 0.84, so the doorway is open below and its rounded
    // lower corners do not show.
    float door = RoundedBox(p, {0.42f, 0.6f}, {0.58f, 0.9f}, 0.02f);
    return Subtract(Union(roof, body), door);
}

// Three list rows, each a dot and a bar.
float List(Point p) {
    // The start value has to count as outside for Union, so that the rows alone make up the shape.
    float shape = 1;
    for (float y : {0.28f, 0.5f, 0.72f}) {
        shape = Union(shape,
                      Union(Disc(p, {0.22f, y}, 0.06f), Capsule(p, {0.38f, y}, {0.8f, y}, 0.05f)));
    }
    return shape;
}

// Three small shapes (disc, triangle, square): the line symbols' switch.
float Shapes(Point p) {
    float disc = Disc(p, {0.3f, 0.3f}, 0.16f);
    float triangle = Polygon(p, {{0.7f, 0.14f}, {0.88f, 0.46f}, {0.52f, 0.46f}}, 0.02f);
    float square = RoundedBox(p, {0.36f, 0.56f}, {0.64f, 0.84f}, 0.03f);
    return Union(disc, Union(triangle, square));
}

// A soft disc: full in the middle, fading smoothly to nothing at the edge.
float SoftDisc(Point p) {
    float r = Length(p - kCentre) / 0.5f;
    // The clamp matters beyond the edge: in a corner of the square 1 - r * r is -1, which squaring
    // would turn into full opacity. Halfway out the result is 0.75 squared, about 0.56.
    float falloff = std::clamp(1 - r * r, 0.0f, 1.0f);
    return falloff * falloff;
}

// The size must match the number of entries: too small does not compile, and too large adds
// entries with an empty name. "cursor" leaves the first member null and uses the second, because
// SoftDisc returns a graded opacity instead of a shape to be joined or cut.
const std::array<std::pair<std::string_view, SpriteShape>, 22> kIconShapes = {{
    {"circle", {[](Point p, float) { return Disc(p, kCentre, 0.5f); }}},
    {"ring", {[](Point p, float) { return Ring(p, kCentre, 0.44f, 0.1f); }}},
    {"star", {[](Point p, float) { return Star(p); }}},
    {"lock", {[](Point p, float) { return Lock(p); }}},
    {"check", {[](Point p, float) {
         return Union(Capsule(p, {0.2f, 0.52f}, {0.41f, 0.73f}, 0.075f),
                      Capsule(p, {0.41f, 0.73f}, {0.8f, 0.3f}, 0.075f));
     }}},
    {"play", {[](Point p, float) {
         return Polygon(p, {{0.34f, 0.22f}, {0.34f, 0.78f}, {0.78f, 0.5f}}, 0.04f);
     }}},
    {"arrow_left", {[](Point p, float) { return Chevron(p, 0.36f, 0.62f); }}},
    {"arrow_right", {[](Point p, float) { return Chevron(p, 0.64f, 0.38f); }}},
    {"back", {[](Point p, float) {
         return Union(Union(Capsule(p, {0.45f, 0.25f}, {0.2f, 0.5f}, 0.065f),
                            Capsule(p, {0.2f, 0.5f}, {0.45f, 0.75f}, 0.065f)),
                      Capsule(p, {0.2f, 0.5f}, {0.8f, 0.5f}, 0.065f));
     }}},
    {"undo", {[](Point p, float) { return Undo(p); }}},
    {"reset", {[](Point p, float) { return Reset(p); }}},
    {"hint", {[](Point p, float) { return Bulb(p); }}},
    {"gear", {[](Point p, float) { return Gear(p); }}},
    {"music", {[](Point p, float) { return Music(p); }}},
    {"sound", {[](Point p, float) { return Sound(p); }}},
    {"cursor", {nullptr, &SoftDisc}},
    {"diamond", {[](Point p, float) { return Diamond(p); }}},
    {"gift_base", {[](Point p, float) { return GiftBase(p); }}},
    {"gift_lid", {[](Point p, float) { return GiftLid(p); }}},
    {"home", {[](Point p, float) { return Home(p); }}},
    {"list", {[](Point p, float) { return List(p); }}},
    {"shapes", {[](Point p, float) { return Shapes(p); }}},
}};

}  // namespace

// Names must match exactly; an unknown one gives null. The result points into the constant table,
// so callers neither own nor free it.
const SpriteShape* FindIconShape(std::string_view name) {
    for (const auto& [shapeName, shape] : kIconShapes) {
        if (shapeName == name) {
            return &shape;
        }
    }
    return nullptr;
}

}  // namespace Engine
