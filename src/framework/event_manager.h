// A string-keyed event bus that checks every event's data against the types its concrete bus
// declares, and holds back events sent before its first frame until that frame.
#pragma once

#include <any>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/log.h"
#include "framework/singleton_component.h"

namespace Tavik {

// An event's values in order; each exactly one of int32_t, bool, std::string or a catalogue
// pointer the concrete bus declares. Types are compared exactly (int64_t is not int32_t).
using EventData = std::vector<std::any>;
using EventDataTypes = std::map<std::string, std::vector<std::type_index>>;

// A handler with an identity (target and method), so the same pair can be unregistered.
class EventHandler {
  public:
    using Function = std::function<void(const std::string& eventId, const EventData& data)>;

    // Binds a component's method; calls stop once the component's removal is requested.
    template <typename C>
    static EventHandler Bind(C* target, void (C::*method)(const std::string&, const EventData&)) {
        EventHandler h;
        h.target = target;
        h.methodType = &typeid(method);
        static_assert(sizeof(method) <= sizeof(h.methodBytes));
        std::memcpy(h.methodBytes, &method, sizeof(method));
        h.liveness = target->LifeToken();
        h.tracksLiveness = true;
        h.function = [target, method](const std::string& id, const EventData& data) {
            if (!target->IsRemoved()) {
                (target->*method)(id, data);
            }
        };
        return h;
    }
    // A free function keyed by `key`: two handlers with the same key are equal.
    static EventHandler FromFunction(const void* key, Function function) {
        EventHandler h;
        h.target = key;
        h.function = std::move(function);
        return h;
    }

    bool IsLive() const { return !tracksLiveness || !liveness.expired(); }
    void operator()(const std::string& id, const EventData& data) const { function(id, data); }
    friend bool operator==(const EventHandler& a, const EventHandler& b) {
        return a.target == b.target && a.methodType == b.methodType &&
               std::memcmp(a.methodBytes, b.methodBytes, sizeof(a.methodBytes)) == 0;
    }

  private:
    const void* target = nullptr;
    const std::type_info* methodType = nullptr;
    unsigned char methodBytes[2 * sizeof(void*)] = {};
    std::weak_ptr<void> liveness;
    bool tracksLiveness = false;
    Function function;
};

template <typename T>
class EventManager : public SingletonComponent<T> {
  public:
    using EventHandler = Tavik::EventHandler;

    struct EarlyEvent {
        std::string eventId;
        EventData data;
    };

    // Adds `handler` to the id's list (created on first use); the same handler twice runs twice.
    void RegisterEventHandler(const std::string& eventId, EventHandler handler) {
        eventHandlers[eventId].push_back(std::move(handler));
    }

    // Removes the first entry equal to `handler`; nothing when the id has no list.
    void UnRegisterEventHandler(const std::string& eventId, const EventHandler& handler) {
        auto it = eventHandlers.find(eventId);
        if (it == eventHandlers.end()) {
            return;
        }
        auto& list = it->second;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i] == handler) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        }
    }

    // Dropped silently when nobody ever registered for the id; dropped with an error when the
    // data does not fit; queued before the first frame; otherwise delivered synchronously.
    void SendEvent(const std::string& eventId, const EventData& data) {
        auto it = eventHandlers.find(eventId);
        if (it == eventHandlers.end()) {
            return;
        }
        if (!Check(eventId, data)) {
            return;
        }
        if (!updateLoopStarted) {
            earlyEvents.push_back({eventId, data});
            return;
        }
        // Walk by index and re-read the length: handlers added during dispatch run too.
        for (size_t i = 0; i < eventHandlers[eventId].size(); ++i) {
            EventHandler handler = eventHandlers[eventId][i];
            if (handler.IsLive()) {
                handler(eventId, data);
            }
        }
    }

    // True when `data` has exactly the declared types of `eventId`; logs the reason otherwise.
    bool Check(const std::string& eventId, const EventData& data) const {
        auto it = eventDataTypes.find(eventId);
        if (it == eventDataTypes.end()) {
            Engine::Log::Error(
                "[EventManager] Event Id does not exists in the data types dictionary, eventId: " +
                eventId);
            return false;
        }
        const auto& types = it->second;
        if (types.size() != data.size()) {
            Engine::Log::Error(
                "[EventManager] Number of data items does not match number of types the event is "
                "expecting, eventId: " +
                eventId);
            return false;
        }
        for (size_t i = 0; i < types.size(); ++i) {
            if (std::type_index(data[i].type()) != types[i]) {
                Engine::Log::Error("[EventManager] Mismatched data type for event, eventId: " +
                                   eventId);
                return false;
            }
        }
        return true;
    }

    // The concrete bus's table of event ids and data types. The table is taken at construction
    // from T::EventDataTypeTable(), the static this returns, since no override can run then.
    virtual const EventDataTypes& GetEventDataTypes() const { return T::EventDataTypeTable(); }

    bool UpdateLoopStarted() const { return updateLoopStarted; }

  protected:
    // The tables exist from construction, so a component that reaches the bus before the bus's
    // own Awake can register without its registration being lost.
    EventManager() : eventDataTypes(T::EventDataTypeTable()) {}

    void Awake() override { SingletonComponent<T>::Awake(); }

    void Update() override {
        if (updateLoopStarted) {
            return;
        }
        updateLoopStarted = true;
        std::vector<EarlyEvent> queued = std::move(earlyEvents);
        earlyEvents.clear();
        for (const EarlyEvent& e : queued) {
            SendEvent(e.eventId, e.data);
        }
    }

  private:
    EventDataTypes eventDataTypes;
    std::map<std::string, std::vector<EventHandler>> eventHandlers;
    std::vector<EarlyEvent> earlyEvents;
    bool updateLoopStarted = false;
};

}  // namespace Tavik
