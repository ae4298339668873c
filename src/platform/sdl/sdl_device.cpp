// Desktop device services.
#include "platform/sdl/sdl_device.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "engine/files.h"
#include "engine/log.h"
#include "platform/desktop/xdg_open.h"

namespace Engine {
namespace {

// Keeps an installation id on disk and passes links and clipboard text to the desktop. UniqueId
// looks in memory, then in the file, and makes a new id only when neither gives a valid one.
// Failures here are logged as warnings rather than returned, so callers carry on without the
// service.
constexpr size_t kIdLength = 32;

bool IsValidId(const std::string& id) {
    return id.size() == kIdLength && std::all_of(id.begin(), id.end(), [](char c) {
               // The cast matters because isxdigit is undefined for negative char values, which a
               // damaged file could contain. Upper-case digits are accepted too.
               return std::isxdigit(static_cast<unsigned char>(c));
           });
}

std::string FreshId() {
    std::random_device entropy;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (size_t i = 0; i < kIdLength; ++i) {
        // Each digit carries 4 bits, so 32 digits make a 128-bit id.
        id += kHex[entropy() % 16];
    }
    return id;
}

}  // namespace

SdlDevice::SdlDevice(std::filesystem::path dataFolder, std::string launch)
    : idFile(std::move(dataFolder) / "device-id"), launchUrl(std::move(launch)) {}

std::string SdlDevice::UniqueId() const {
    if (uniqueId) {
        return *uniqueId;
    }
    std::optional<std::string> stored = ReadWholeFile(idFile);
    if (stored) {
        // Cuts at the first line break, dropping the newline written on saving; without a break
        // the whole text is taken.
        std::string trimmed = stored->substr(0, stored->find_first_of("\r\n"));
        if (IsValidId(trimmed)) {
            uniqueId = trimmed;
            return *uniqueId;
        }
        // Kept beside for inspection rather than overwritten.
        std::error_code renameError;
        // The error_code form keeps a failed rename from throwing, so a new id is still made.
        std::filesystem::rename(idFile, idFile.string() + ".damaged", renameError);
        Log::Warning("the device id file " + idFile.string() +
                     " is damaged (kept as device-id.damaged): "
                     "making a new id");
    }
    // Cached before the save, so later calls return the same id even if writing fails.
    uniqueId = FreshId();
    std::string error;
    if (!WriteWholeFileAtomic(idFile, *uniqueId + "\n", &error)) {
        Log::Warning("cannot save the device id: " + error);
    }
    return *uniqueId;
}

void SdlDevice::OpenUrl(const std::string& url) {
    // The URL may carry a login's challenge and state: logs show its address only.
    std::string shown = url.substr(0, url.find('?'));
#if defined(__linux__) && !defined(__ANDROID__)
    std::string error;
    if (!OpenWithXdgOpen(url, &error)) {
        Log::Warning("cannot open " + shown + ": " + error);
    }
#else
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::Warning("cannot open " + shown + ": " + SDL_GetError());
    }
#endif
}

void SdlDevice::ShareText(const std::string& text, const std::string& /*subject*/,
                          const std::string& /*chooserTitle*/) {
    SetClipboard(text);
    Log::Info("shared text copied to the clipboard");
}

void SdlDevice::SetClipboard(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::Warning(std::string("cannot set the clipboard: ") + SDL_GetError());
    }
}

std::string SdlDevice::Clipboard() const {
    char* text = SDL_GetClipboardText();
    std::string copy = text ? text : "";
    // SDL allocates the returned text and the caller must release it, hence the copy first.
    SDL_free(text);
    return copy;
}

}  // namespace Engine
