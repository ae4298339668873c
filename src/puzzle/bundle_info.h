// A bundle of packs: the header of the pack list and the packs shown under it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/scene.h"
#include "puzzle/pack_info.h"

namespace Tavik::Lintra {

class BundleInfo {
  public:
    std::string bundleName;
    // The template the bundle screen draws this bundle's pack rows with.
    Engine::Template packListItemTemplate;
    std::vector<std::unique_ptr<PackInfo>> packInfos;

    const std::string& BundleName() const { return bundleName; }
    std::vector<std::unique_ptr<PackInfo>>& PackInfos() { return packInfos; }
};

}  // namespace Tavik::Lintra
