// Turns delivered bus events into the rows scripts read.
#include "app/automation/event_recorder.h"

#include <algorithm>

#include "puzzle/bundle_info.h"
#include "puzzle/game_event_manager.h"
#include "puzzle/pack_info.h"

namespace Orbelle::Automation {

using Tavik::Lintra::BundleInfo;
using Tavik::Lintra::GameEventManager;
using Tavik::Lintra::PackInfo;

// Subscribes to every event id in the bus's type table and stores each delivered event as one line
// of text, in order of arrival. Scripts then take all the rows, consume one exact row, or ask
// whether a named event is waiting; all of these work on the same `pending` list. The handlers
// capture `this`, so the recorder must stay alive and in place while they are registered.
void EventRecorder::Attach(GameEventManager& bus) {
    for (const auto& [eventId, types] : GameEventManager::EventDataTypeTable()) {
        bus.RegisterEventHandler(
            eventId, Tavik::EventHandler::FromFunction(
                         this, [this](const std::string& id, const Tavik::EventData& data) {
                             pending.push_back(Describe(id, data));
                         }));
    }
}

// any_cast matches exact types only, so a value of a type not listed, even another integer width,
// becomes "?". Null bundle and pack pointers become "-". An int32_t 3 and a true give `event NAME
// 3 true`.
std::string EventRecorder::Describe(const std::string& eventId, const Tavik::EventData& data) {
    std::string row = "event " + eventId;
    for (const std::any& value : data) {
        row += ' ';
        if (const auto* i = std::any_cast<int32_t>(&value)) {
            row += std::to_string(*i);
        } else if (const auto* b = std::any_cast<bool>(&value)) {
            row += *b ? "true" : "false";
        } else if (const auto* s = std::any_cast<std::string>(&value)) {
            row += *s;
        } else if (const auto* bundle = std::any_cast<BundleInfo*>(&value)) {
            row += *bundle ? (*bundle)->bundleName : "-";
        } else if (const auto* pack = std::any_cast<PackInfo*>(&value)) {
            row += *pack ? (*pack)->packId : "-";
        } else {
            row += "?";
        }
    }
    return row;
}

std::vector<std::string> EventRecorder::TakeAll() {
    std::vector<std::string> taken;
    // Swapping with an empty list hands over the rows and clears `pending` in one step.
    taken.swap(pending);
    return taken;
}

// The row must match in full. Only the oldest match is removed, so an event delivered twice has to
// be consumed twice.
bool EventRecorder::Consume(const std::string& row) {
    auto it = std::find(pending.begin(), pending.end(), row);
    if (it == pending.end()) {
        return false;
    }
    pending.erase(it);
    return true;
}

bool EventRecorder::HasPendingNamed(const std::string& eventName) const {
    std::string prefix = "event " + eventName;
    return std::any_of(pending.begin(), pending.end(), [&](const std::string& row) {
        // The space after the name stops a longer event name with the same beginning from
        // matching; the equality test covers events without data.
        return row == prefix || row.rfind(prefix + " ", 0) == 0;
    });
}

}  // namespace Orbelle::Automation
