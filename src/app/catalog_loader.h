// Reads content/catalog.json into bundles of packs of level files (format in docs/content.md).
//
// Every problem is logged as an error naming the file and the entry; the entry is skipped and the
// rest still loads: a bundle or pack that is not an object or has a field of the wrong type, a
// duplicate pack id (the first one is kept), a level file that is missing, or one whose id line
// repeats an earlier level's id. Only a catalogue that cannot be read at all is fatal.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/content.h"
#include "puzzle/bundle_info.h"

namespace Orbelle {

using Catalog = std::vector<std::unique_ptr<Tavik::Lintra::BundleInfo>>;

struct CatalogResult {
    // None when catalog.json is missing or is not a JSON object with a "bundles" array.
    std::optional<Catalog> bundles;
    // The fatal reason when `bundles` is none.
    std::string fatalError;
};

CatalogResult LoadCatalog(const Engine::Content& content,
                          const std::string& fileName = "catalog.json");

// A one-pack catalogue (pack id "file") holding the level at `levelPath` (any path on disk).
Catalog SingleLevelCatalog(const std::string& levelPath);

}  // namespace Orbelle
