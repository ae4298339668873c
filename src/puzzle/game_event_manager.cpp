// The game bus's table of event data types.
#include "puzzle/game_event_manager.h"

#include <cstdint>

#include "puzzle/bundle_info.h"
#include "puzzle/pack_info.h"

namespace Tavik::Lintra {

// Pairs each event id with the types of its data, an empty list meaning none. The static table is
// built on the first call and shared by later ones.
const Tavik::EventDataTypes& GameEventManager::EventDataTypeTable() {
    static const Tavik::EventDataTypes table = {
        {EventId_BundleSelected, {typeid(BundleInfo*)}},
        {EventId_PackSelected, {typeid(PackInfo*)}},
        {EventId_ActiveLevelCompleted, {typeid(int32_t)}},
        {EventId_LevelStarted, {}},
        {EventId_StarsIncreased, {}},
    };
    return table;
}

}  // namespace Tavik::Lintra
