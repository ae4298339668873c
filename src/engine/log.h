// The engine's log: three levels, any number of sinks (stderr for players, capture for tests).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info, Warning, Error };

// "info", "warning" or "error".
std::string_view LogLevelName(LogLevel level);

struct LogEntry {
    LogLevel level;
    std::string text;
};

// A sink receives every entry written while it is attached, on the main thread.
using LogSink = std::function<void(const LogEntry&)>;

class Log {
  public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    // Returns an id for RemoveSink. Sinks are called in the order they were added.
    static int AddSink(LogSink sink);
    static void RemoveSink(int sinkId);

    // Prints "[info] text" lines to stderr; `minimum` filters out lower levels.
    static LogSink StderrSink(LogLevel minimum = LogLevel::Info);
};

// Collects entries while alive; tests read `entries` or ask for one by text.
class CapturingLog {
  public:
    CapturingLog();
    ~CapturingLog();
    CapturingLog(const CapturingLog&) = delete;
    CapturingLog& operator=(const CapturingLog&) = delete;

    std::vector<LogEntry> entries;

    bool Contains(LogLevel level, std::string_view text) const;
    int Count(LogLevel level) const;
    void Clear() { entries.clear(); }

  private:
    int sinkId;
};

}  // namespace Engine
