// Distance functions behind the procedural sprites.
#include "platform/sdl/sprite_shapes.h"

#include <algorithm>
#include <numbers>

namespace Engine::SpriteShapes {

// Computes how far a point lies from the edge of a capsule, box, polygon or arc, as pure functions
// with no shared state. Each measures the distance to a core shape and then subtracts a radius,
// rounding or half thickness, which is what rounds the outer corners and ends. Capsule projects
// the point onto the segment and clamps the fraction to 0..1, so points past an end measure to
// that end; a zero-length segment acts as a disc around a.
float Capsule(Point p, Point a, Point b, float radius) {
    Point pa = p - a;
    Point ba = b - a;
    float lengthSquared = Dot(ba, ba);
    float h = lengthSquared > 0 ? std::clamp(Dot(pa, ba) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return Length({pa.x - ba.x * h, pa.y - ba.y * h}) - radius;
}

float RoundedBox(Point p, Point min, Point max, float radius) {
    Point centre{(min.x + max.x) / 2, (min.y + max.y) / 2};
    // The core box is shrunk by the radius so that the final subtraction lands back on the
    // requested edge: for 0..10 with radius 2, half is 3 and the point (10, 5) gives 2 - 2 = 0.
    Point half{(max.x - min.x) / 2 - radius, (max.y - min.y) / 2 - radius};
    Point q{std::fabs(p.x - centre.x) - half.x, std::fabs(p.y - centre.y) - half.y};
    Point outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return Length(outside) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Polygon(Point p, std::initializer_list<Point> vertices, float rounding) {
    const Point* v = vertices.begin();
    size_t count = vertices.size();
    float nearestSquared = 1e30f;
    bool inside = false;
    // Horizontal edges fail the crossing test's first comparison, so its division never has a zero
    // divisor.
    for (size_t i = 0, j = count - 1; i < count; j = i++) {
        Point edge = v[j] - v[i];
        Point w = p - v[i];
        float h = std::clamp(Dot(w, edge) / Dot(edge, edge), 0.0f, 1.0f);
        Point off{w.x - edge.x * h, w.y - edge.y * h};
        nearestSquared = std::min(nearestSquared, Dot(off, off));
        // Even-odd crossing test along +x.
        if ((v[i].y > p.y) != (v[j].y > p.y) &&
            p.x < (v[j].x - v[i].x) * (p.y - v[i].y) / (v[j].y - v[i].y) + v[i].x) {
            inside = !inside;
        }
    }
    float distance = std::sqrt(nearestSquared);
    return (inside ? -distance : distance) - rounding;
}

float Arc(Point p, Point centre, float radius, float thickness, float startDegrees,
          float sweepDegrees) {
    constexpr float kDegrees = 180.0f / std::numbers::pi_v<float>;
    Point d = p - centre;
    // Angle counter-clockwise as seen on screen: y points down, so flip it.
    float angle = std::atan2(-d.y, d.x) * kDegrees - startDegrees;
    // fmod keeps the sign, so the second pass brings negative angles into 0..360: with a start of
    // 90, a point at 0 degrees becomes 270 and falls outside a 90-degree sweep.
    angle = std::fmod(std::fmod(angle, 360.0f) + 360.0f, 360.0f);
    if (angle <= sweepDegrees) {
        return std::fabs(Length(d) - radius) - thickness / 2;
    }
    // Outside the sweep, the distance to the nearer end of the centreline gives the round cap.
    auto endPoint = [&](float degrees) {
        float r = degrees / kDegrees;
        return Point{centre.x + radius * std::cos(r), centre.y - radius * std::sin(r)};
    };
    float toStart = Length(p - endPoint(startDegrees));
    float toEnd = Length(p - endPoint(startDegrees + sweepDegrees));
    return std::min(toStart, toEnd) - thickness / 2;
}

}  // namespace Engine::SpriteShapes
