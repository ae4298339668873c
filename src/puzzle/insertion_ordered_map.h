// A hashed map whose entries iterate in first-added order; the progress manager keeps its
// per-pack and per-level progress in it.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tavik::Lintra {

// A map that keeps its entries in the order their keys were first added: the save file lists
// packs, statuses and records in that order, so a file reads back and writes out unchanged.
template <typename Key, typename Value>
class InsertionOrderedMap {
  public:
    using Entry = std::pair<Key, Value>;

    // Null when the key is absent. Pointers stay valid until the next Add or Erase.
    Value* Find(const Key& key) {
        auto found = index.find(key);
        return found == index.end() ? nullptr : &entries[found->second].second;
    }
    const Value* Find(const Key& key) const {
        auto found = index.find(key);
        return found == index.end() ? nullptr : &entries[found->second].second;
    }
    bool Contains(const Key& key) const { return index.contains(key); }
    // Adds the key at the end unless present; a present key keeps its place and value.
    // Returns the stored value and whether it was added.
    std::pair<Value*, bool> Add(const Key& key, Value value) {
        if (Value* present = Find(key)) {
            return {present, false};
        }
        index.emplace(key, entries.size());
        entries.emplace_back(key, std::move(value));
        return {&entries.back().second, true};
    }
    // The value under `key`, added default-constructed at the end when absent.
    Value& GetOrAdd(const Key& key) { return *Add(key, Value{}).first; }
    // Removes the key; later entries keep their relative order. False when it was absent.
    bool Erase(const Key& key) {
        auto found = index.find(key);
        if (found == index.end()) {
            return false;
        }
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(found->second));
        index.clear();
        for (size_t i = 0; i < entries.size(); ++i) {
            index.emplace(entries[i].first, i);
        }
        return true;
    }
    void Clear() {
        entries.clear();
        index.clear();
    }
    size_t Size() const { return entries.size(); }
    bool Empty() const { return entries.empty(); }
    // Entries in first-added order.
    const std::vector<Entry>& Entries() const { return entries; }

  private:
    std::vector<Entry> entries;
    std::unordered_map<Key, size_t> index;
};

}  // namespace Tavik::Lintra
