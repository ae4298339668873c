// Font lookup through the environment, fontconfig's fc-match, then the usual Debian location.
#include "platform/sdl/font_locator.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace Engine {
namespace {

constexpr const char* kDejaVuRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool IsFile(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value && IsFile(value) ? std::string(value) : std::string();
}

// fc-match always answers with some font; only an existing file is taken.
std::string FromFontconfig(const char* pattern) {
    std::string command = std::string("fc-match -f '%{file}' '") + pattern + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return {};
    }
    std::string path;
    std::array<char, 512> buffer{};
    while (size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        path.append(buffer.data(), read);
    }
    pclose(pipe);
    return IsFile(path) ? path : std::string();
}

std::string Fallback(const char* path) {
    return IsFile(path) ? std::string(path) : std::string();
}

}  // namespace

FontFiles LocateFonts() {
    FontFiles files;
    files.regular = FromEnvironment("ORBELLE_FONT");
    if (!files.regular.empty()) {
        // A chosen font is not paired with another family's bold: without its own bold it is
        // emboldened.
        files.bold = FromEnvironment("ORBELLE_FONT_BOLD");
        return files;
    }
    files.regular = FromFontconfig("DejaVu Sans");
    if (files.regular.empty()) {
        files.regular = Fallback(kDejaVuRegular);
    }
    files.bold = FromFontconfig("DejaVu Sans:bold");
    if (files.bold.empty() || files.bold == files.regular) {
        files.bold = Fallback(kDejaVuBold);
    }
    return files;
}

}  // namespace Engine
