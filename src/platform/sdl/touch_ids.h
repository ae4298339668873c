// Pointer ids for touch fingers: each finger down gets the smallest free id from 1 up (0 is the
// mouse), kept until it lifts, so simultaneous fingers never share an id.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

namespace Engine {

class TouchIds {
  public:
    // The id of a finger going down (a finger already down keeps its id).
    int Press(int64_t touchId, int64_t fingerId);
    // The id of a finger that is down, or none for an unknown finger.
    std::optional<int> Find(int64_t touchId, int64_t fingerId) const;
    // Frees the finger's id; returns it, or none for an unknown finger.
    std::optional<int> Release(int64_t touchId, int64_t fingerId);
    size_t DownCount() const { return down.size(); }

  private:
    std::map<std::pair<int64_t, int64_t>, int> down;
};

}  // namespace Engine
