// Signed distance primitives for procedural sprites, in the sprite's unit space (y down):
// negative inside, positive outside, zero on the edge. Combined with min (union) and max
// (intersection / subtraction), they give shapes whose coverage is anti-aliased analytically.
#pragma once

#include <cmath>
#include <initializer_list>

namespace Engine::SpriteShapes {

struct Point {
    float x = 0;
    float y = 0;
};

inline Point operator-(Point a, Point b) {
    return {a.x - b.x, a.y - b.y};
}
inline float Dot(Point a, Point b) {
    return a.x * b.x + a.y * b.y;
}
inline float Length(Point a) {
    return std::sqrt(Dot(a, a));
}

// A disc of `radius` around `centre`.
inline float Disc(Point p, Point centre, float radius) {
    return Length(p - centre) - radius;
}

// A ring centred on the circle of `radius`, `thickness` wide.
inline float Ring(Point p, Point centre, float radius, float thickness) {
    return std::fabs(Length(p - centre) - radius) - thickness / 2;
}

// A capsule: every point within `radius` of the segment a..b (round caps, round joins when
// several share an end).
float Capsule(Point p, Point a, Point b, float radius);

// An axis-aligned box from `min` to `max` with corners rounded by `radius`.
float RoundedBox(Point p, Point min, Point max, float radius);

// A simple polygon (either winding) grown by `rounding`.
float Polygon(Point p, std::initializer_list<Point> vertices, float rounding = 0);

// A ring arc around `centre` from `startDegrees` sweeping `sweepDegrees` counter-clockwise on
// screen (angles measured from +x towards -y, i.e. up), with round caps.
float Arc(Point p, Point centre, float radius, float thickness, float startDegrees,
          float sweepDegrees);

// Union, intersection and subtraction of two distances.
inline float Union(float a, float b) {
    return a < b ? a : b;
}
inline float Intersect(float a, float b) {
    return a > b ? a : b;
}
inline float Subtract(float from, float cut) {
    return Intersect(from, -cut);
}

}  // namespace Engine::SpriteShapes
