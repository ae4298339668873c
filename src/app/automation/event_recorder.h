// Records every event the game's bus delivers, as "event NAME ARGS…" rows, from the app's start.
#pragma once

#include <string>
#include <vector>

#include "framework/event_manager.h"

namespace Tavik::Lintra {
class GameEventManager;
}

namespace Orbelle::Automation {

class EventRecorder {
  public:
    // Registers for every event id of `bus` (call as soon as the bus exists).
    void Attach(Tavik::Lintra::GameEventManager& bus);
    // Pending rows, oldest first; TakeAll empties the list.
    std::vector<std::string> TakeAll();
    // The pending rows, left pending.
    std::vector<std::string> TakeAllCopy() const { return pending; }
    // Removes and returns true for the first pending row equal to `row`.
    bool Consume(const std::string& row);
    bool HasPendingNamed(const std::string& eventName) const;
    void Clear() { pending.clear(); }

    // "event NAME ARGS…": ints and booleans as text, bundles by name, packs by id.
    static std::string Describe(const std::string& eventId, const Tavik::EventData& data);

  private:
    std::vector<std::string> pending;
};

}  // namespace Orbelle::Automation
