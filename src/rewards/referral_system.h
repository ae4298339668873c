// The referral screen: the player enters a friend's code (the friend's account id); the friend gets
// 320 diamonds and the player 200, once per account.
//
// The scene provides: `Massage` (the outcome line) and `Mycode` (not written here: MyCodeView
// shows the player's own code). Either may be null.
//
// Decisions:
//  - One redemption at a time: a tap while one is under way is ignored (`isRedeeming`), so a
//    double tap redeems once. It is under way until its outcome is shown, past the mark's write.
//  - The steps after the checks run in order: the 320 to the code's owner first; only when the
//    server has credited it are the used-code mark written and the player's 200 sent, and "You got
//    200 coins !" is shown only once the 200 is credited. A refused or lost 320 or 200 shows
//    kFailedText with the server's reason (or the lost connection) and leaves the player free to
//    try again.
//  - A code entered with the mark present asks for the 200 again instead of answering at once: a
//    lost 200 is paid then (the server pays it once, and only with a referral on record); the
//    server's refusal shows kUsedText. The server's refusal of the 320 because this account has
//    already used a code (a lost mark) is treated the same way.
//  - The mark "referralSystem" is written Private: only the player's own account reads it.
//  - A failed read of the player's own user data ends the attempt without a message, as before;
//    the player may tap again.
#pragma once

#include <map>
#include <string>

#include "engine/backend_client.h"
#include "engine/component.h"
#include "framework/ui_component.h"

namespace Engine {
class Text;
}

class ReferralSystem : public Engine::Component {
  public:
    // The code's owner gets this much; the player who enters it gets kPlayerReward.
    static constexpr int kOwnerReward = 320;
    static constexpr int kPlayerReward = 200;
    static constexpr const char* kOwnCodeText = "you cant use this Code";
    static constexpr const char* kWrongCodeText = "Worng Code";
    static constexpr const char* kUsedText = "you use this Code";
    static constexpr const char* kSuccessText = "You got 200 coins !";
    static constexpr const char* kFailedText = "The code could not be used";

    // The code last entered; empty until entered.
    std::string id;
    Engine::Text* Massage = nullptr;
    Engine::Text* Mycode = nullptr;
    // True from the first check of a code until its outcome is shown.
    bool isRedeeming = false;

    // Bound to the code field's edits.
    void EnterID(const std::string& ID) { id = ID; }
    // Bound to the button: redeems `id` without the spaces around it (nothing for an empty one or
    // while redeeming).
    void ClickButton();

    // Refuses the player's own code, then asks whether an account `ID` exists.
    void Check(const std::string& ID);
    // A second code (the mark is present, whatever its value) pays no referral; else credits the
    // owner.
    void Getdata(const std::string& ID);
    // Credits `AmountDimond` to the account `Id` ("AddGameCurrency" with source "referral"); on
    // success the mark and the player's own reward follow.
    void SendDimond(const std::string& Id, int AmountDimond);
    // Asks the wallet for the player's 200 and shows the outcome; `again` when a redemption is
    // already on record, so the server's refusal means the code was used.
    void SendPlayerReward(bool again);
    // Writes the used-code mark {"referralSystem": "true"}, Private; once it is answered (either
    // way) the player's 200 goes out.
    void Senddata();

  private:
    void Show(const std::string& text);
    void Finish(const std::string& text);

    Tavik::GuardedSetting<Engine::Text> massageGuard;
};
