// In-memory and file-backed text assets.
#include "engine/text_asset.h"

#include <utility>

#include "engine/files.h"
#include "engine/log.h"

namespace Engine {

InMemoryTextAsset::InMemoryTextAsset(std::string assetName, std::string assetText)
    : name(std::move(assetName)), text(std::move(assetText)) {}

// Never none: even an empty text comes back as a value.
std::optional<std::string> InMemoryTextAsset::ReadText() {
    ++readCount;
    return text;
}

FileTextAsset::FileTextAsset(std::string assetName, std::string filePath)
    : name(std::move(assetName)), path(std::move(filePath)) {}

std::optional<std::string> FileTextAsset::ReadText() {
    // Counted before the read, so a failed read counts too. The text is not kept, so each call
    // goes back to the path.
    ++readCount;
    std::string error;
    auto text = ReadWholeFile(path, &error);
    if (!text) {
        // The reason is logged here because the caller gets only an empty optional.
        Log::Error("Cannot read content file " + name + ": " + error);
    }
    return text;
}

}  // namespace Engine
