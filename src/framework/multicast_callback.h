// A list of callbacks called together, as the framework's "OnSomething" events are. A callback
// may be tied to an owner's lifetime: once the owner is destroyed it is skipped and dropped.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace Tavik {

template <typename... Args>
class MulticastCallback {
  public:
    using Function = std::function<void(Args...)>;

    // Returns an id for Remove.
    int Add(Function function) { return AddEntry(std::move(function), {}, false); }
    // `owner` is any object with LifeToken() (components, game objects).
    template <typename Owner>
    int Add(const Owner* owner, Function function) {
        return AddEntry(std::move(function), owner->LifeToken(), true);
    }
    void Remove(int id) {
        std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    }
    void Clear() { entries.clear(); }
    bool Empty() const { return entries.empty(); }
    size_t Count() const { return entries.size(); }

    // Calls every callback in the order added. Callbacks added or removed meanwhile take effect
    // from the next call.
    void Invoke(Args... args) {
        std::erase_if(entries, [](const Entry& e) { return e.tracksOwner && e.owner.expired(); });
        std::vector<Entry> snapshot = entries;
        for (const Entry& e : snapshot) {
            if (!e.tracksOwner || !e.owner.expired()) {
                e.function(args...);
            }
        }
    }

  private:
    struct Entry {
        int id;
        Function function;
        std::weak_ptr<void> owner;
        bool tracksOwner;
    };
    int AddEntry(Function function, std::weak_ptr<void> owner, bool tracksOwner) {
        entries.push_back({nextId, std::move(function), std::move(owner), tracksOwner});
        return nextId++;
    }

    std::vector<Entry> entries;
    int nextId = 1;
};

}  // namespace Tavik
