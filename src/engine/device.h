// Device services beyond the clock: identity, the browser, sharing, quitting, and the screen's
// size and safe area (the back key is not here: EventSystem gets it as InputEventKind::BackKey).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math_types.h"

namespace Engine {

class Device {
  public:
    virtual ~Device() = default;

    // A stable identifier of this installation.
    virtual std::string UniqueId() const = 0;
    virtual void OpenUrl(const std::string& url) = 0;
    // `subject` and `chooserTitle` head a phone's share sheet (an empty subject adds none); a
    // desktop, which copies the text, has no use for them.
    virtual void ShareText(const std::string& text, const std::string& subject,
                           const std::string& chooserTitle) = 0;
    // True where sharing puts the text on the clipboard (a desktop has no share sheet), so the
    // game tells the player to paste it.
    virtual bool SharesToClipboard() const { return false; }
    // The app's window (or activity) has the input focus; false while another app is in front.
    virtual bool HasFocus() const { return true; }
    virtual void SetClipboard(const std::string& text) = 0;
    virtual std::string Clipboard() const = 0;
    // The URL the app was launched with; empty when none.
    virtual std::string LaunchUrl() const = 0;

    // Deep links that reach the running app are handed to every listener, in the order added.
    int AddDeepLinkListener(std::function<void(const std::string& url)> listener);
    void RemoveDeepLinkListener(int listenerId);
    // Forgets every listener (their owners are gone, as when the app is dropped).
    void ClearDeepLinkListeners() { deepLinkListeners.clear(); }
    // Called by the platform (or a script) when the app receives a deep link.
    void DeliverDeepLink(const std::string& url);

    // Asks the app to end its frame loop after the current frame (teardown then runs).
    virtual void Quit() = 0;
    virtual bool IsQuitRequested() const = 0;

    // The screen in pixels.
    virtual Vector2 ScreenSize() const = 0;
    // The part of the screen free of notches and bars, in screen pixels with y measured down from
    // the top edge (x, y is the top-left corner).
    virtual Rect SafeArea() const = 0;

  private:
    struct DeepLinkListener {
        int id;
        std::function<void(const std::string&)> function;
    };
    std::vector<DeepLinkListener> deepLinkListeners;
    int nextDeepLinkListenerId = 1;
};

// A device for headless runs and tests: every request is recorded, nothing leaves the process.
class RecordingDevice : public Device {
  public:
    RecordingDevice(Vector2 screenSize, std::string uniqueId = "headless-device");

    std::string UniqueId() const override { return uniqueId; }
    void OpenUrl(const std::string& url) override { openedUrls.push_back(url); }
    // Stands in for a desktop: the shared text also lands on the clipboard.
    void ShareText(const std::string& text, const std::string& subject,
                   const std::string& chooserTitle) override {
        sharedHeadings.push_back({subject, chooserTitle});
        sharedTexts.push_back(text);
        clipboard = text;
    }
    bool SharesToClipboard() const override { return true; }
    void SetClipboard(const std::string& text) override { clipboard = text; }
    std::string Clipboard() const override { return clipboard; }
    std::string LaunchUrl() const override { return launchUrl; }
    void Quit() override { quitRequested = true; }
    bool IsQuitRequested() const override { return quitRequested; }
    Vector2 ScreenSize() const override { return screenSize; }
    Rect SafeArea() const override { return safeArea; }
    bool HasFocus() const override { return focus; }

    void SetScreen(Vector2 size, Rect safe) {
        screenSize = size;
        safeArea = safe;
    }
    void SetLaunchUrl(std::string url) { launchUrl = std::move(url); }
    // Another installation from now on (a second player on the same machine).
    void SetUniqueId(std::string id) { uniqueId = std::move(id); }

    std::vector<std::string> openedUrls;
    std::vector<std::string> sharedTexts;
    struct ShareHeading {
        std::string subject;
        std::string chooserTitle;
    };
    std::vector<ShareHeading> sharedHeadings;
    // Another app in front (a share sheet) while false.
    bool focus = true;

  private:
    Vector2 screenSize;
    Rect safeArea;
    std::string uniqueId;
    std::string clipboard;
    std::string launchUrl;
    bool quitRequested = false;
};

}  // namespace Engine
