// The scene's managers and their settings from content/config.json.
#include "app/scene/scene_parts.h"
#include "engine/audio.h"
#include "engine/content.h"
#include "engine/input/event_system.h"
#include "framework/display_settings.h"
#include "framework/popup_manager.h"
#include "framework/save_manager.h"
#include "framework/screen_manager.h"
#include "framework/sound_manager.h"
#include "puzzle/game_event_manager.h"
#include "puzzle/game_manager.h"
#include "rewards/playfab_manager.h"

namespace Orbelle {
namespace {

using Tavik::SoundManager;

// Clips come from content/sounds/<id>.wav; a missing file leaves the sound silent.
SoundManager::SoundInfo Sound(SceneContext& context, const std::string& id,
                              SoundManager::SoundType type, bool loopOnStart, float volume) {
    // The id is set whether or not a clip is found, so the entry still exists for lookups by id.
    SoundManager::SoundInfo info;
    info.id = id;
    info.type = type;
    info.playAndLoopOnStart = loopOnStart;
    info.clipVolume = volume;
    Engine::Audio* audio = context.services.audio;
    Engine::Content* content = context.services.content;
    // Either service may be null. In that case, as with a missing file, audioClip keeps the value
    // it was constructed with.
    if (audio && content && content->Exists("sounds/" + id + ".wav")) {
        info.audioClip = audio->LoadClip(id);
    }
    return info;
}

// Each setting passes the field's present value as the fallback, so the defaults declared in
// GameManager hold for keys the config lacks. To change a default, change it there and not here.
void ConfigureGameManager(Tavik::Lintra::GameManager& game, SceneContext& context) {
    const GameConfig& config = context.config;
    const std::string kName = "GameManager";
    game.startingHints = config.GetCount(kName, "startingHints", game.startingHints);
    game.numLevelsForGift = config.GetInt(kName, "numLevelsForGift", game.numLevelsForGift);
    game.numLevelsBetweenAds =
        config.GetInt(kName, "numLevelsBetweenAds", game.numLevelsBetweenAds);
    game.startingStars = config.GetCount(kName, "startingStars", game.startingStars);
    game.unlockAllPacks = config.GetBool(kName, "unlockAllPacks", game.unlockAllPacks);
    game.unlockAllLevels = config.GetBool(kName, "unlockAllLevels", game.unlockAllLevels);
    game.freeHints = config.GetBool(kName, "freeHints", game.freeHints);
    // This empties the context's catalog. BuildBundlesScreen reads the same catalog for its page
    // dots and row templates, so it has to run before the managers are built.
    game.bundleInfos = std::move(context.catalog);
    // The board, the hint label and the two level buttons are read from the context once, here.
    // Whatever fills them must have run by now, because later changes to the context do not reach
    // the manager.
    game.gameGrid = context.board;
    game.hintAmountText = context.hintAmountText;
    game.lastLevelButton = context.lastLevelButton;
    game.nextLevelButton = context.nextLevelButton;
}

}  // namespace

// Builds one child object per manager and hands the root to the caller, who owns the whole tree.
// The context's screen and popup lists are read as they stand, so the screens and dialogs have to
// be built and registered first.
std::unique_ptr<Engine::GameObject> BuildManagers(SceneContext& context) {
    auto managers = Engine::GameObject::Create("Managers");
    managers->CreateChild("SaveManager")->AddComponent<Tavik::SaveManager>();
    managers->CreateChild("GameEventManager")->AddComponent<Tavik::Lintra::GameEventManager>();

    auto* screens = managers->CreateChild("ScreenManager")->AddComponent<Tavik::ScreenManager>();
    // Must match the id that BuildMainScreen gives its screen.
    screens->homeScreenId = "main";
    screens->screens = context.screens;

    auto* popups = managers->CreateChild("PopupManager")->AddComponent<Tavik::PopupManager>();
    popups->popupInfos = context.popups;

    // The progress manager registers its save section first, so "game" leads the file.
    ConfigureGameManager(
        *managers->CreateChild("GameManager")->AddComponent<Tavik::Lintra::GameManager>(), context);

    auto* sound = managers->CreateChild("SoundManager")->AddComponent<SoundManager>();
    using Type = SoundManager::SoundType;
    // Only the music entry starts by itself and loops; the three effects wait to be played by id.
    sound->soundInfos = {
        Sound(context, "tile-placed", Type::SoundEffect, false, 0.6f),
        Sound(context, "level-completed", Type::SoundEffect, false, 0.9f),
        Sound(context, "gift-awarded", Type::SoundEffect, false, 0.9f),
        Sound(context, "music", Type::Music, true, 0.35f),
    };
    managers->CreateChild("DisplaySettings")->AddComponent<Tavik::DisplaySettings>();
    managers->CreateChild("EventSystem")->AddComponent<Engine::EventSystem>();
    managers->CreateChild("PlayfabManager")->AddComponent<PlayfabManager>();
    return managers;
}

}  // namespace Orbelle
