// A progress manager with the pieces level completion reaches: a wallet logged in on a fake
// backend (with its message label), the daily counter, and a "level_complete" popup that keeps
// what it was opened with.
#pragma once

#include <any>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/fake_backend.h"
#include "engine/prefs.h"
#include "engine/ui/text.h"
#include "puzzle/game_manager_fixture.h"
#include "puzzle/level_complete_record.h"
#include "rewards/playfab_auth.h"
#include "timers/g_manger.h"

namespace Testing {

class RecordingPopup : public Tavik::Popup {
  public:
    void OnShowing(const std::vector<std::any>& inData) override {
        Popup::OnShowing(inData);
        shown.push_back(inData);
    }
    std::vector<std::vector<std::any>> shown;
};

struct CompletionOptions {
    GameManagerOptions game;
    // The title's daily-limit switch as the wallet read it, and the day's count and maximum.
    bool limitation = false;
    int levelsCompletedToday = 0;
    int maxLevelComplete = 10;
};

class CompletionHarness {
  public:
    explicit CompletionHarness(CompletionOptions options = {}) : game(options.game) {
        TestWorld& world = game.world;
        world.services.backend = &backend;
        world.prefs->SetInt(GManger::kLevelCompleteKey, options.levelsCompletedToday);
        Engine::GameObject* ui = world.scene().CreateObject("WalletUi");
        message = ui->CreateChild("getDimondText_2")->AddComponent<Engine::Text>();
        auto counterObject = Engine::GameObject::Create("GManger");
        counter = counterObject->AddComponent<GManger>();
        counter->maxLevelComplete = options.maxLevelComplete;
        world.scene().Instantiate(std::move(counterObject));
        auto walletObject = Engine::GameObject::Create("PlayfabAuth");
        wallet = walletObject->AddComponent<PlayfabAuth>();
        wallet->getDimondText_2 = message;
        world.scene().Instantiate(std::move(walletObject));
        Engine::GameObject* popupObject = world.scene().CreateObject("level_complete");
        popup = popupObject->AddComponent<RecordingPopup>();
        game.popups->RegisterPopup("level_complete", popup);
        world.Frames(1);
        LogIn(options.limitation);
    }

    // Answers the wallet's login and title data (a fatal assertion cannot sit in a constructor).
    void LogIn(bool limitation) {
        ASSERT_TRUE(backend.Succeed("LoginWithCustomID", FakeBackend::Login("ACC1", 0)));
        ASSERT_TRUE(backend.Succeed(
            "GetTitleData",
            std::map<std::string, std::string>{{"limitation", limitation ? "on" : "true"}}));
    }

    // Runs the teardown hooks, so the daily counter and the wallet unregister.
    ~CompletionHarness() { game.world.scene().Teardown(); }

    // Reports the active level finished in `moves`, as the board does.
    void Complete(int32_t moves) {
        game.bus->SendEvent(Tavik::Lintra::GameEventManager::EventId_ActiveLevelCompleted,
                            Tavik::EventData{moves});
    }
    // Closes the open level-complete popup (back to hidden) so the next completion can open it.
    void ClosePopup(const std::vector<std::any>& outData = {}) {
        popup->Hide(false, outData);
        game.world.Frames(1);
    }
    Tavik::Lintra::LevelCompleteRecord LastRecord() const {
        EXPECT_FALSE(popup->shown.empty());
        auto record = Tavik::Lintra::LevelCompleteRecord::FromData(popup->shown.back());
        EXPECT_TRUE(record.has_value());
        return record.value_or(Tavik::Lintra::LevelCompleteRecord{});
    }
    // The amounts of the "AddGameCurrency" calls sent so far.
    std::vector<int> Awards() const {
        std::vector<int> amounts;
        for (const auto& script : backend.scripts) {
            amounts.push_back(nlohmann::json::parse(script.functionParameterJson)["Amount"]);
        }
        return amounts;
    }

    FakeBackend backend;
    GameManagerHarness game;
    Engine::Text* message = nullptr;
    GManger* counter = nullptr;
    PlayfabAuth* wallet = nullptr;
    RecordingPopup* popup = nullptr;
};

}  // namespace Testing
