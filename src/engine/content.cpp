// Resolving content paths through the overlay folder.
#include "engine/content.h"

#include "engine/files.h"

namespace Engine {
namespace fs = std::filesystem;
namespace {

// Content paths come from content files; they must stay inside the content folder.
bool IsContained(const fs::path& relative) {
    // A root name is tested separately because on Windows a path such as "C:x" has one without
    // being absolute.
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) {
        return false;
    }
    // Compares whole path parts, so a name like "a..b" passes, while "a/../b" is refused even
    // though it would end up inside the folder.
    for (const fs::path& part : relative) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

}  // namespace

Content::Content(fs::path installedFolder, fs::path overlayFolder)
    : installed(std::move(installedFolder)), overlay(std::move(overlayFolder)) {}

std::optional<fs::path> Content::Resolve(const std::string& relativePath) const {
    fs::path relative(relativePath);
    if (!IsContained(relative)) {
        return std::nullopt;
    }
    std::error_code ec;
    // With an empty overlay the joined path would be the relative path alone, looked up in the
    // working directory, hence the first test. A failed lookup counts as no overlay file, and the
    // installed one is used.
    if (!overlay.empty() && fs::is_regular_file(overlay / relative, ec)) {
        return overlay / relative;
    }
    // Returned without a check that the file is there, so a path from Resolve only means the name
    // was acceptable; Exists does the check.
    return installed / relative;
}

bool Content::Exists(const std::string& relativePath) const {
    auto path = Resolve(relativePath);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

std::shared_ptr<TextAsset> Content::OpenText(const std::string& relativePath) const {
    auto path = Resolve(relativePath);
    if (!path) {
        return nullptr;
    }
    return std::make_shared<FileTextAsset>(relativePath, path->string());
}

std::optional<std::string> Content::ReadText(const std::string& relativePath,
                                             std::string* error) const {
    auto path = Resolve(relativePath);
    if (!path) {
        if (error) {
            *error = "the path " + relativePath + " leaves the content folder";
        }
        return std::nullopt;
    }
    return ReadWholeFile(*path, error);
}

}  // namespace Engine
