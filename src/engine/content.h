// The content folder: the installed content, optionally overlaid by another folder whose files
// replace installed ones at the same relative path.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/text_asset.h"

namespace Engine {

class Content {
  public:
    // `overlay` may be empty (no overlay).
    Content(std::filesystem::path installed, std::filesystem::path overlay = {});

    // The file for `relativePath`: the overlay's when it exists there, else the installed one.
    // Relative paths that climb out of the folder ("..", absolute paths) resolve to none.
    std::optional<std::filesystem::path> Resolve(const std::string& relativePath) const;
    bool Exists(const std::string& relativePath) const;
    // A lazily read asset named by its relative path; none when the path is not acceptable.
    std::shared_ptr<TextAsset> OpenText(const std::string& relativePath) const;
    // The whole text; none (and `error` set) when missing or unreadable.
    std::optional<std::string> ReadText(const std::string& relativePath,
                                        std::string* error = nullptr) const;

    const std::filesystem::path& InstalledFolder() const { return installed; }
    const std::filesystem::path& OverlayFolder() const { return overlay; }

  private:
    std::filesystem::path installed;
    std::filesystem::path overlay;
};

}  // namespace Engine
