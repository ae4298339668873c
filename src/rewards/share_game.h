// Sharing the player's referral code with the store link, through the device's share operation
// (the share sheet on a phone; on a desktop the text goes to the clipboard with a short notice).
//
// The scene provides: `shareButton` (bound at start), `storeLink`.
//
// Decisions:
//  - The text promises what the redeemer gets (200) and has a space before the link, so the
//    code copies cleanly.
//  - `isFocus` follows the device's focus each frame (the window's on a desktop): a share re-arms
//    once the app has the focus again after the share sheet.
//  - Each share of the code counts as one invitation under "TotalInvited" (nothing else counts
//    them), so the share-progress panel moves as the player invites.
//  - The share needs the player's code: before the login it does nothing but say so.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/routine.h"
#include "framework/ui_component.h"

namespace Engine {
class Button;
}

class ShareGame : public Engine::Component {
  public:
    static constexpr const char* kCopiedText = "Copied \xE2\x80\x94 paste it to a friend";
    static constexpr const char* kInvitedKey = "TotalInvited";
    static constexpr const char* kShareSubject = "send this link to a frined!";
    static constexpr const char* kChooserTitle = "Share your high score";

    Engine::Button* shareButton = nullptr;
    // The store page sent after the code.
    std::string storeLink;
    // True while a share is under way; a press then does nothing.
    bool isProcessing = false;
    // The app has the input focus (read from the device each frame).
    bool isFocus = true;

    // The text shared for `code`.
    std::string ShareTextFor(const std::string& code) const;
    // Shares the player's code (nothing while a share is under way).
    void ShareText();

  protected:
    void Start() override;
    void Update() override;

  private:
    Engine::Routine WaitForFocus();
};

// What a desktop share tells the player: the text is on the clipboard. Nothing on a phone.
void ShowSharedNotice(Engine::Component& sharer);
