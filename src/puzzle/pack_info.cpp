// Building a pack's level list on first use.
#include "puzzle/pack_info.h"

namespace Tavik::Lintra {

std::vector<std::unique_ptr<LevelData>>& PackInfo::LevelDatas() {
    // An engaged but empty list counts as built, so a pack without files is not rebuilt on each
    // call.
    if (!levelDatas) {
        CreateLevelDatas();
    }
    return *levelDatas;
}

void PackInfo::CreateLevelDatas() {
    std::vector<std::unique_ptr<LevelData>> built;
    built.reserve(levelFiles.size());
    for (size_t i = 0; i < levelFiles.size(); ++i) {
        built.push_back(
            std::make_unique<LevelData>(levelFiles[i], packId, static_cast<int32_t>(i)));
    }
    // Destroys any earlier LevelData objects, so pointers taken from a previous list dangle.
    levelDatas = std::move(built);
}

}  // namespace Tavik::Lintra
