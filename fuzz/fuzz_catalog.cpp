// The catalogue file's bytes through the loader, with a level file beside it that entries may name.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/catalog_loader.h"
#include "engine/files.h"
#include "engine/log.h"
#include "platform/headless/temporary_folder.h"

// Each input replaces the catalogue in a folder kept for the whole process and is loaded through a
// new Content. If bundles come back, every level in them is visited; no result is checked, so a
// finding is a crash or the like.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::CapturingLog quiet;
    static Engine::TemporaryFolder installed;
    // Static, so the level file is written once, on the first input.
    static const bool levelWritten = Engine::WriteWholeFileAtomic(
        installed.Path() / "a.txt",
        "a\n{\"rows\":1,\"cols\":2,\"cells\":[[0,0]],\"line_coords\":[[0,0,0,1]]}\n");
    (void)levelWritten;
    quiet.Clear();
    // Opening truncates, so a shorter input keeps no tail of a longer one; the temporary stream
    // closes at the semicolon, before the load.
    std::ofstream(installed.Path() / "catalog.json", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Engine::Content content(installed.Path());
    Orbelle::CatalogResult result = Orbelle::LoadCatalog(content);
    if (result.bundles) {
        for (const auto& bundle : *result.bundles) {
            for (const auto& pack : bundle->packInfos) {
                for (const auto& level : pack->LevelDatas()) {
                    level->Id();
                    level->GridCells();
                }
            }
        }
    }
    return 0;
}
