// The game's event bus and its five events.
#pragma once

#include "framework/event_manager.h"

namespace Tavik::Lintra {

class BundleInfo;
class PackInfo;

class GameEventManager : public Tavik::EventManager<GameEventManager> {
  public:
    // Data: one BundleInfo*, the bundle now shown.
    static constexpr const char* EventId_BundleSelected = "BundleSelected";
    // Data: one PackInfo*, the pack chosen.
    static constexpr const char* EventId_PackSelected = "PackSelected";
    // Data: one int32_t, the moves used on the finished level.
    static constexpr const char* EventId_ActiveLevelCompleted = "ActiveLevelCompleted";
    // No data.
    static constexpr const char* EventId_LevelStarted = "LevelStarted";
    // No data.
    static constexpr const char* EventId_StarsIncreased = "StarsIncreased";

    // The ids and their data types; built once, on first use.
    static const Tavik::EventDataTypes& EventDataTypeTable();
    const Tavik::EventDataTypes& GetEventDataTypes() const override { return EventDataTypeTable(); }
};

}  // namespace Tavik::Lintra
