// A scene with the wallet, the ZBD login and the satoshi controller over a fake backend and known
// random bytes: what the controllers' tests share.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "common/fake_backend.h"
#include "common/fixed_crypto.h"
#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "rewards/playfab_auth.h"
#include "rewards/playfab_game_controller.h"
#include "rewards/zbd_login_controller.h"
#include "timers/time_cash_out_manager.h"

namespace Testing {

// Used both as the login's redirect setting and as the start of the links that the tests send
// back, so the two match unless a test changes one.
inline constexpr const char* kRedirect = "orbelle://zbd";
// The state made from the fixture's 0x22 bytes.
inline constexpr const char* kKnownState = "22222222-2222-4222-a222-222222222222";

// Builds the UI, the cooldown, the wallet, the ZBD login and the satoshi controller in one scene,
// then runs one frame. A test drives it by starting a login, passing in a redirect and answering
// the script call that follows.
class ZbdWorld {
  public:
    // `walletLoggedIn`: the wallet's login has succeeded before the test starts.
    explicit ZbdWorld(bool walletLoggedIn = true) {
        // The services are in place before any component is added, so the first frame already
        // works with the fakes.
        world.services.backend = &backend;
        world.services.crypto = &crypto;
        Engine::Scene& scene = world.scene();
        Engine::GameObject* ui = scene.CreateObject("UI");
        email = ui->CreateChild("emailText")->AddComponent<Engine::Text>();
        gamerTag = ui->CreateChild("GamerTagText")->AddComponent<Engine::Text>();
        // A visible placeholder lets a test tell a text that was left alone from one that was set
        // to an empty value.
        email->text = "-";
        gamerTag->text = "-";
        notice = ui->CreateChild("NoticeMsg");
        // Hidden at first, so a test that finds it active knows that something has shown it.
        notice->SetActive(false);
        errorMsg = ui->CreateChild("ErrorMsg")->AddComponent<Engine::Text>();
        overlay = ui->CreateChild("loding_canva");
        slider = ui->CreateChild("FillSlider")->AddComponent<Engine::Slider>();
        fillText = ui->CreateChild("FillText")->AddComponent<Engine::Text>();
        withdrawButton = ui->CreateChild("withdrawButton")->AddComponent<Engine::Button>();

        auto cooldownObject = Engine::GameObject::Create("TimeCashOutManager");
        // The component's pointer is kept before the object moves into the scene; the fields are
        // set in between so that they are ready for the first frame.
        cooldown = cooldownObject->AddComponent<TimeCashOutManager>();
        cooldown->DataName = "WithdrawalStart";
        cooldown->DataName_2 = "WithdrawalDate";
        cooldown->hours = 1;
        scene.Instantiate(std::move(cooldownObject));

        auto walletObject = Engine::GameObject::Create("PlayfabAuth");
        wallet = walletObject->AddComponent<PlayfabAuth>();
        scene.Instantiate(std::move(walletObject));

        auto zbdObject = Engine::GameObject::Create("ZBDLoginController");
        zbd = zbdObject->AddComponent<ZBDLoginController>();
        zbd->baseUrl = "http://127.0.0.1:9/zbd/";
        zbd->clientId = "client-1";
        zbd->redirectUrl = kRedirect;
        zbd->emailText = email;
        zbd->GamerTagText = gamerTag;
        scene.Instantiate(std::move(zbdObject));

        satoshi = AddController();
        world.Frames(1);
        // The login can be answered only after the frame above, in which the wallet sends its
        // request. Without the answer the wallet stays logged out, which is the state a waiting
        // redirect needs.
        if (walletLoggedIn) {
            LogInWallet(7);
        }
    }

    // Adds a controller wired to the shared UI. A test can call it again for a second controller,
    // which then writes to the same texts, slider and button; the satoshi pointer still names the
    // first.
    PlayfabGameController* AddController() {
        auto object = Engine::GameObject::Create("PlayfabGameController");
        auto* added = object->AddComponent<PlayfabGameController>();
        added->ErrorMsg = errorMsg;
        added->NoticeMsg = notice;
        added->loding_canva = overlay;
        added->FillSlider = slider;
        added->FillText = fillText;
        added->withdrawButton = withdrawButton;
        world.scene().Instantiate(std::move(object));
        return added;
    }

    // The wallet's login answer, with `pt` points.
    void LogInWallet(int64_t pt) {
        Engine::LoginResult login = FakeBackend::Login("ACC1", 0);
        login.userVirtualCurrency["PT"] = pt;
        // Fails the test if no login request is open. The assertion returns from this method
        // alone, so a caller carries on after it.
        ASSERT_TRUE(backend.Succeed("LoginWithCustomID", login));
    }

    // Starts a login whose state is kKnownState.
    void StartLogin() {
        // The order matters: 32 bytes are drawn for the verifier first, then 16 for the state. In
        // the state, the version and variant bits of a random UUID replace some of the 0x22 bits:
        // byte 6 becomes 0x42 and byte 8 becomes 0xa2, hence the groups 4222 and a222.
        crypto.queued = {std::vector<uint8_t>(32, 0x01), std::vector<uint8_t>(16, 0x22)};
        zbd->StartLogin();
    }

    // Code and state go into the URL as they are, without escaping, so a test that needs special
    // characters has to encode them itself.
    std::string Redirect(const std::string& state, const std::string& code = "code-1") const {
        return std::string(kRedirect) + "?code=" + code + "&state=" + state;
    }

    // Answers the oldest open script call with `result` as its function result.
    bool Answer(const nlohmann::json& result) {
        // The result is handed over as JSON text, so the controllers' own parsing runs on it, and
        // a test can pass a malformed record as easily as a good one. The return value tells
        // whether there was a call to answer.
        return backend.Succeed("ExecuteCloudScript",
                               Engine::ExecuteCloudScriptResult{"", result.dump()});
    }

    // The functions called so far, in order.
    std::vector<std::string> ScriptNames() const {
        std::vector<std::string> names;
        for (const auto& script : backend.scripts) {
            names.push_back(script.functionName);
        }
        return names;
    }

    // Needs at least one script call before it, since back() on an empty list is undefined; tests
    // check the call count or the names first.
    nlohmann::json LastArgs() const {
        return nlohmann::json::parse(backend.scripts.back().functionParameterJson);
    }

    // A full ZBD login that the server accepts.
    void LogInZbd() {
        // Works only once the wallet is logged in: before that the redirect is held back and there
        // is no script call for Answer to reach.
        StartLogin();
        zbd->ContinueLogin(Redirect(kKnownState));
        ASSERT_TRUE(Answer({{"type", "getUserData"},
                            {"success", true},
                            {"data", {{"email", "p@example.com"}, {"gamertag", "player1"}}}}));
        ASSERT_TRUE(zbd->LoggedIn);
    }

    // The world's services point at backend and crypto below, and the raw pointers refer to
    // objects that the scene owns, so none of them may be used after this fixture is gone.
    TestWorld world;
    FakeBackend backend;
    FixedCrypto crypto;
    Engine::Text* email = nullptr;
    Engine::Text* gamerTag = nullptr;
    Engine::GameObject* notice = nullptr;
    Engine::Text* errorMsg = nullptr;
    Engine::GameObject* overlay = nullptr;
    Engine::Slider* slider = nullptr;
    Engine::Text* fillText = nullptr;
    Engine::Button* withdrawButton = nullptr;
    TimeCashOutManager* cooldown = nullptr;
    PlayfabAuth* wallet = nullptr;
    ZBDLoginController* zbd = nullptr;
    PlayfabGameController* satoshi = nullptr;
};

}  // namespace Testing
