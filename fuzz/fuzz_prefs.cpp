// The preference file's bytes through the store's load, then a write and a second load that must
// hold the same values.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/files.h"
#include "engine/log.h"
#include "engine/prefs.h"

#include "platform/headless/temporary_folder.h"

// Writes the input as prefs.json, loads it into one store, flushes that, and compares it with a
// second store opened on the same file. The folder is shared by all inputs of the process, so it
// is emptied first.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::CapturingLog quiet;
    static Engine::TemporaryFolder temporary;
    const std::filesystem::path& folder = temporary.Path();
    quiet.Clear();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        std::filesystem::remove_all(entry.path(), ignored);
    }
    std::filesystem::path file = folder / "prefs.json";
    // The stream is a temporary, so it is closed at the end of this statement, before the store
    // opens the file.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                 static_cast<std::streamsize>(size));
    Engine::FilePreferenceStore first(file, "F");
    first.SetInt("fuzz.touched", 1);
    // Without a successful flush there is no rewritten file to compare.
    if (!first.Flush()) {
        return 0;
    }
    Engine::FilePreferenceStore second(file, "G");
    for (const char* key : {"fuzz.touched", "TotalCoins", "TargetDate", "a"}) {
        if (first.ValueText(key) != second.ValueText(key)) {
            __builtin_trap();
        }
    }
    return 0;
}
