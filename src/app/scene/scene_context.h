// What the scene's builders share while they build: the settings, and the references one part of
// the scene hands another (the board to the progress manager, screens to the screen manager…).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/app_options.h"
#include "app/catalog_loader.h"
#include "app/game_config.h"
#include "app/online/online_services.h"
#include "engine/services.h"
#include "framework/popup_manager.h"
#include "rewards/reward_table.h"

namespace Engine {
class Button;
class GameObject;
class Image;
class Slider;
class Text;
}  // namespace Engine
namespace Tavik {
class Screen;
}
namespace Tavik::Lintra {
class GameGrid;
}
namespace Engine {
class Animator;
}
class WalletBanner;

class CashOutSystem;
class DayChecker;
class TimeCashOutManager;
class TimeCashOutMnager;
class TimerManger;

namespace Orbelle {

// The elements one timer drives (each may be null).
struct TimerRowParts {
    Engine::Button* button = nullptr;
    Engine::Text* label = nullptr;
    Engine::Image* progress = nullptr;
};

// What the timers drive, built before the timers themselves.
struct TimerUi {
    Engine::GameObject* panelTime = nullptr;
    Engine::Text* textTime = nullptr;
    Engine::Text* gameLeftText = nullptr;
    TimerRowParts cashOut;
    TimerRowParts dailyReward;
    TimerRowParts withdrawal;
    TimerRowParts dayChecker;
};

struct SceneContext {
    const AppOptions& options;
    const GameConfig& config;
    Engine::Services& services;
    // Where the time components send their requests.
    const OnlineEndpoints& endpoints;
    Catalog catalog;

    Tavik::Lintra::GameGrid* board = nullptr;
    Engine::Text* hintAmountText = nullptr;
    Engine::Button* lastLevelButton = nullptr;
    Engine::Button* nextLevelButton = nullptr;
    std::vector<Tavik::Screen*> screens;
    std::vector<Tavik::PopupManager::PopupInfo> popups;

    // The wallet's labels, banner and login panel, for the wallet component.
    struct WalletParts {
        Engine::Text* dimondText = nullptr;
        Engine::Text* getDimondText = nullptr;
        Engine::Text* getDimondText_2 = nullptr;
        Engine::Animator* animator = nullptr;
        WalletBanner* banner = nullptr;
        Engine::GameObject* panelLogine = nullptr;
        Engine::Text* loginStatusText = nullptr;
        Engine::GameObject* retryButton = nullptr;
    } wallet;

    // What the satoshi controller, the main menu's balance and the ZBD login drive.
    struct SatoshiParts {
        Engine::Text* menuSatValueTxt = nullptr;
        Engine::GameObject* lodingCanva = nullptr;
        Engine::GameObject* withdrawPanel = nullptr;
        Engine::Text* redeemSatsTxt = nullptr;
        Engine::Button* withdrawButton = nullptr;
        Engine::Slider* fillSlider = nullptr;
        Engine::Text* fillText = nullptr;
        Engine::GameObject* noticeMsg = nullptr;
        Engine::Text* errorMsg = nullptr;
        Engine::Text* emailText = nullptr;
        Engine::Text* gamerTagText = nullptr;
    } satoshi;

    TimerUi timerUi;
    // The timers, for the screens whose actions they guard.
    TimerManger* levelTimer = nullptr;
    TimeCashOutMnager* cashOutTimer = nullptr;
    TimeCashOutMnager* dailyRewardTimer = nullptr;
    TimeCashOutManager* withdrawalTimer = nullptr;
    DayChecker* dayChecker = nullptr;
    // The daily reward table and the wheel's pieces (content/rewards.json).
    RewardContent prizes;
    // The rewards screens' components that are handed parts built later.
    CashOutSystem* cashOutSystem = nullptr;
};

}  // namespace Orbelle
