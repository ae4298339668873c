// A pack of levels in the catalogue: its id (the key of all per-pack progress), display texts,
// diamond amounts, unlock rule and ordered level files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/text_asset.h"
#include "puzzle/level_data.h"

namespace Tavik::Lintra {

enum class PackUnlockType : int32_t { None = 0, Stars = 1 };

class PackInfo {
  public:
    std::string packId;
    std::string packName;
    std::string packDescription;
    int32_t AmountDimond = 0;
    int32_t MaxAmountDimond = 0;
    PackUnlockType unlockType = PackUnlockType::None;
    int32_t unlockStarsAmount = 0;
    std::vector<std::shared_ptr<Engine::TextAsset>> levelFiles;

    // The pack's levels, built on first use without reading any file.
    std::vector<std::unique_ptr<LevelData>>& LevelDatas();
    // Replaces the levels with one fresh LevelData per level file, in order.
    void CreateLevelDatas();
    bool HasLevelDats() const { return levelDatas.has_value(); }

  private:
    std::optional<std::vector<std::unique_ptr<LevelData>>> levelDatas;
};

}  // namespace Tavik::Lintra
