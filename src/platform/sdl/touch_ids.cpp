// Smallest-free id allocation for fingers.
#include "platform/sdl/touch_ids.h"

#include <set>

namespace Engine {

// Gives each finger that is down a small positive id, kept in one map from the touch device and
// finger pair. Press repeats the id of a finger already down, otherwise it takes the lowest free
// one; Find looks it up and Release frees it. With 1 and 2 held, releasing 1 makes the next new
// finger 1 again.
int TouchIds::Press(int64_t touchId, int64_t fingerId) {
    auto key = std::make_pair(touchId, fingerId);
    if (auto found = down.find(key); found != down.end()) {
        return found->second;
    }
    std::set<int> taken;
    for (const auto& [finger, id] : down) {
        taken.insert(id);
    }
    int id = 1;
    while (taken.count(id) != 0) {
        ++id;
    }
    down[key] = id;
    return id;
}

std::optional<int> TouchIds::Find(int64_t touchId, int64_t fingerId) const {
    auto found = down.find({touchId, fingerId});
    if (found == down.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<int> TouchIds::Release(int64_t touchId, int64_t fingerId) {
    auto found = down.find({touchId, fingerId});
    if (found == down.end()) {
        return std::nullopt;
    }
    // Copied out first, because erasing the entry invalidates the iterator.
    int id = found->second;
    down.erase(found);
    return id;
}

}  // namespace Engine
