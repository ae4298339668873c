// Lookups and building of save snapshot values.
#include "framework/save_value.h"

namespace Tavik {

// Members live in a vector that fixes their order, and key lookups go through one shared routine:
// a linear scan while the map is small, a hash index from key to vector position once one has been
// built. Setting a key overwrites in place or appends, and an append past the threshold builds the
// index. From then on vector and index must agree, because lookups trust the index alone. Typed
// reads on a value answer empty or null for another kind.
SaveMap::SaveMap(std::initializer_list<Member> initialMembers) {
    for (const Member& member : initialMembers) {
        Set(member.key, member.value);
    }
}

SaveMap::SaveMap(const SaveMap& other) : members(other.members) {
    // The index is held by unique_ptr and cannot be copied, so the copy builds its own from the
    // members it has just taken over.
    if (other.index) {
        BuildIndex();
    }
}

SaveMap& SaveMap::operator=(const SaveMap& other) {
    if (this != &other) {
        members = other.members;
        // The old index describes the members just replaced; left in place, it would send lookups
        // to wrong or out-of-range positions.
        index.reset();
        if (other.index) {
            BuildIndex();
        }
    }
    return *this;
}

SaveMap::SaveMap(SaveMap&& other) noexcept = default;
SaveMap& SaveMap::operator=(SaveMap&& other) noexcept = default;
SaveMap::~SaveMap() = default;

void SaveMap::BuildIndex() {
    index = std::make_unique<std::unordered_map<std::string, size_t>>();
    index->reserve(members.size());
    for (size_t i = 0; i < members.size(); ++i) {
        index->emplace(members[i].key, i);
    }
}

std::optional<size_t> SaveMap::IndexOf(std::string_view key) const {
    if (index) {
        auto found = index->find(std::string(key));
        return found == index->end() ? std::nullopt : std::optional<size_t>(found->second);
    }
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i].key == key) {
            return i;
        }
    }
    return std::nullopt;
}

void SaveMap::Set(std::string key, SaveValue value) {
    if (std::optional<size_t> existing = IndexOf(key)) {
        members[*existing].value = std::move(value);
        return;
    }
    // This has to come before the push_back: the key is still intact here, and the current size is
    // the position the new member is about to take.
    if (index) {
        index->emplace(key, members.size());
    }
    members.push_back(Member{std::move(key), std::move(value)});
    // With the threshold at 16, the 17th distinct key triggers the build; up to 16 members are
    // scanned.
    if (!index && members.size() > kIndexThreshold) {
        BuildIndex();
    }
}

// The pointer leads into the vector, so a later Set that appends a key can leave it dangling.
const SaveValue* SaveMap::Find(std::string_view key) const {
    std::optional<size_t> position = IndexOf(key);
    return position ? &members[*position].value : nullptr;
}

SaveValue* SaveMap::Find(std::string_view key) {
    std::optional<size_t> position = IndexOf(key);
    return position ? &members[*position].value : nullptr;
}

// Order counts: the same keys and values inserted in another order compare unequal. The index is
// left out because it is derived from the members.
bool operator==(const SaveMap& a, const SaveMap& b) {
    return a.members == b.members;
}

std::optional<int32_t> SaveValue::AsInt() const {
    const int32_t* number = std::get_if<int32_t>(&data);
    return number ? std::optional<int32_t>(*number) : std::nullopt;
}

std::optional<bool> SaveValue::AsBool() const {
    const bool* flag = std::get_if<bool>(&data);
    return flag ? std::optional<bool>(*flag) : std::nullopt;
}

const SaveValue* SaveValue::Find(std::string_view key) const {
    const SaveMap* map = AsMap();
    return map ? map->Find(key) : nullptr;
}

}  // namespace Tavik
