// Log sinks and the capture used by tests.
#include "engine/log.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace Engine {
namespace {

// Passes each log entry to the attached sinks in turn, keeping them with their ids in one
// process-wide list. AddSink hands out the id that RemoveSink needs, and CapturingLog pairs the
// two in its constructor and destructor to collect entries while it lives. The list has no lock,
// so calls belong on the main thread.
struct SinkSlot {
    int id;
    LogSink sink;
};

// Built on first use, so a sink can be added even while other static objects are still being
// initialised.
std::vector<SinkSlot>& Sinks() {
    static std::vector<SinkSlot> sinks;
    return sinks;
}

int nextSinkId = 1;

}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogEntry entry{level, std::string(text)};
    // A sink may remove itself while being called, so walk a copy.
    std::vector<SinkSlot> sinks = Sinks();
    // Because of the copy, a sink removed during this walk still gets this entry, and one added
    // during it starts with the next.
    for (const SinkSlot& slot : sinks) {
        slot.sink(entry);
    }
}

int Log::AddSink(LogSink sink) {
    int id = nextSinkId++;
    Sinks().push_back({id, std::move(sink)});
    return id;
}

void Log::RemoveSink(int sinkId) {
    auto& sinks = Sinks();
    sinks.erase(std::remove_if(sinks.begin(), sinks.end(),
                               [sinkId](const SinkSlot& s) { return s.id == sinkId; }),
                sinks.end());
}

LogSink Log::StderrSink(LogLevel minimum) {
    return [minimum](const LogEntry& entry) {
        // Relies on the declaration order of LogLevel: a minimum of Warning drops Info and lets
        // Warning and Error through.
        if (entry.level < minimum) {
            return;
        }
        std::cerr << '[' << LogLevelName(entry.level) << "] " << entry.text << '\n';
    };
}

CapturingLog::CapturingLog() {
    // The sink holds this object's address, so the object must stay where it is and detach before
    // it dies.
    sinkId = Log::AddSink([this](const LogEntry& entry) { entries.push_back(entry); });
}

CapturingLog::~CapturingLog() {
    Log::RemoveSink(sinkId);
}

bool CapturingLog::Contains(LogLevel level, std::string_view text) const {
    return std::any_of(entries.begin(), entries.end(), [&](const LogEntry& e) {
        return e.level == level && e.text.find(text) != std::string::npos;
    });
}

int CapturingLog::Count(LogLevel level) const {
    return static_cast<int>(std::count_if(entries.begin(), entries.end(),
                                          [level](const LogEntry& e) { return e.level == level; }));
}

}  // namespace Engine
