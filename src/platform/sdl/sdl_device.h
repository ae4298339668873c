// The device on a desktop through SDL: the browser, the clipboard, quitting, and the window's
// drawable size as the screen. The installation id lives in the data folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/device.h"

namespace Engine {

class SdlDevice : public Device {
  public:
    // The id file "device-id" is kept in `dataFolder`.
    explicit SdlDevice(std::filesystem::path dataFolder, std::string launchUrl = {});

    // Read from the data folder; made (32 hex digits) and saved on first use. A damaged file is
    // moved aside to "device-id.damaged"; when saving fails the id still holds for this run.
    std::string UniqueId() const override;
    // Linux desktops: through xdg-open; elsewhere SDL's own way.
    void OpenUrl(const std::string& url) override;
    // Desktops have no share sheet: the text goes to the clipboard.
    void ShareText(const std::string& text, const std::string& subject,
                   const std::string& chooserTitle) override;
    bool SharesToClipboard() const override { return true; }
    bool HasFocus() const override { return focused; }
    void SetClipboard(const std::string& text) override;
    std::string Clipboard() const override;
    std::string LaunchUrl() const override { return launchUrl; }
    void Quit() override { quitRequested = true; }
    bool IsQuitRequested() const override { return quitRequested; }
    Vector2 ScreenSize() const override { return screenSize; }
    // A desktop window has no notch: the whole drawable area.
    Rect SafeArea() const override { return {0, 0, screenSize.x, screenSize.y}; }

    // The platform reports the drawable size in pixels whenever it changes.
    void SetScreenSize(Vector2 size) { screenSize = size; }
    // The platform reports the window's input focus as it changes.
    void SetFocus(bool hasFocus) { focused = hasFocus; }

  private:
    std::filesystem::path idFile;
    std::string launchUrl;
    mutable std::optional<std::string> uniqueId;
    Vector2 screenSize{540, 960};
    bool focused = true;
    bool quitRequested = false;
};

}  // namespace Engine
