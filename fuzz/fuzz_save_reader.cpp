// The save file's text through the JSON reader, every level record through its own reader, and
// what was read back out through the writer (which must accept whatever the reader gives).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/log.h"
#include "framework/json_reader.h"
#include "framework/json_writer.h"
#include "puzzle/level_save_data.h"

namespace {

void ReadRecords(const Tavik::SaveValue& value, int depth) {
    if (depth > 8) {
        return;
    }
    if (const Tavik::SaveMap* map = value.AsMap()) {
        std::string error;
        Tavik::Lintra::LevelSaveData::FromSave(value, &error);
        for (const auto& member : map->Members()) {
            ReadRecords(member.value, depth + 1);
        }
    } else if (const Tavik::SaveList* list = value.AsList()) {
        for (const Tavik::SaveValue& item : *list) {
            ReadRecords(item, depth + 1);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::CapturingLog quiet;
    quiet.Clear();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto value = Tavik::Utilities::ParseJsonString(text, &error);
    if (!value) {
        return 0;
    }
    ReadRecords(*value, 0);
    std::string writeError;
    // None is the one value the writer refuses; anything else read must write and read back.
    auto written = Tavik::Utilities::ConvertToJsonString(*value, false, &writeError);
    if (written) {
        auto again = Tavik::Utilities::ParseJsonString(*written);
        if (!again || !(*again == *value)) {
            __builtin_trap();
        }
    }
    return 0;
}
