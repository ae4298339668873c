// The values a save snapshot is made of: 32-bit ints, booleans, strings, ordered lists and
// insertion-ordered string-keyed maps, plus "none" (a value the JSON writer refuses).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Tavik {

class SaveValue;
using SaveList = std::vector<SaveValue>;

// A string-keyed map that keeps its members in insertion order (the order the writer emits).
class SaveMap {
  public:
    struct Member;

    SaveMap() = default;
    SaveMap(std::initializer_list<Member> initialMembers);
    SaveMap(const SaveMap& other);
    SaveMap& operator=(const SaveMap& other);
    // Defined where Member is complete: some compilers instantiate the vector's move eagerly.
    SaveMap(SaveMap&& other) noexcept;
    SaveMap& operator=(SaveMap&& other) noexcept;
    ~SaveMap();

    // Appends a new key; an existing key keeps its place and takes the new value.
    void Set(std::string key, SaveValue value);
    // Null when the key is absent.
    const SaveValue* Find(std::string_view key) const;
    SaveValue* Find(std::string_view key);
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }

    size_t Size() const;
    bool Empty() const;
    // Members in insertion order.
    const std::vector<Member>& Members() const { return members; }

    friend bool operator==(const SaveMap& a, const SaveMap& b);

  private:
    // Small maps are searched in place; past this size a hash index keeps lookups constant-time,
    // so reading a large object stays linear in its size.
    static constexpr size_t kIndexThreshold = 16;

    std::optional<size_t> IndexOf(std::string_view key) const;
    void BuildIndex();

    std::vector<Member> members;
    // Held by pointer so that the many small maps of a save stay small.
    std::unique_ptr<std::unordered_map<std::string, size_t>> index;
};

class SaveValue {
  public:
    // None: what a snapshot holds where it has no value the writer knows.
    SaveValue() = default;
    SaveValue(int32_t number) : data(number) {}
    SaveValue(bool flag) : data(flag) {}
    SaveValue(std::string text) : data(std::move(text)) {}
    SaveValue(const char* text) : data(std::string(text)) {}
    SaveValue(SaveList list) : data(std::move(list)) {}
    SaveValue(SaveMap map) : data(std::move(map)) {}
    // Other number types would silently change meaning (narrowing, or a char taken as a number).
    template <typename T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, int32_t> && !std::is_same_v<T, bool>)
        SaveValue(T)
    = delete;
    // Any other pointer would become a boolean; text comes in as const char* or std::string.
    template <typename T>
    requires(!std::is_same_v<std::remove_cv_t<T>, char>) SaveValue(T*)
    = delete;
    SaveValue(std::nullptr_t) = delete;

    bool IsNone() const { return std::holds_alternative<std::monostate>(data); }
    bool IsInt() const { return std::holds_alternative<int32_t>(data); }
    bool IsBool() const { return std::holds_alternative<bool>(data); }
    bool IsString() const { return std::holds_alternative<std::string>(data); }
    bool IsList() const { return std::holds_alternative<SaveList>(data); }
    bool IsMap() const { return std::holds_alternative<SaveMap>(data); }

    // Each accessor answers none / null when the value is of another kind.
    std::optional<int32_t> AsInt() const;
    std::optional<bool> AsBool() const;
    const std::string* AsString() const { return std::get_if<std::string>(&data); }
    const SaveList* AsList() const { return std::get_if<SaveList>(&data); }
    SaveList* AsList() { return std::get_if<SaveList>(&data); }
    const SaveMap* AsMap() const { return std::get_if<SaveMap>(&data); }
    SaveMap* AsMap() { return std::get_if<SaveMap>(&data); }

    // The member `key` of a map value; null when this is not a map or has no such member.
    const SaveValue* Find(std::string_view key) const;

    friend bool operator==(const SaveValue& a, const SaveValue& b) { return a.data == b.data; }

  private:
    std::variant<std::monostate, int32_t, bool, std::string, SaveList, SaveMap> data;
};

struct SaveMap::Member {
    std::string key;
    SaveValue value;

    friend bool operator==(const Member& a, const Member& b) = default;
};

// After Member is complete: clang needs the element type to compile these.
inline size_t SaveMap::Size() const {
    return members.size();
}
inline bool SaveMap::Empty() const {
    return members.empty();
}

}  // namespace Tavik
