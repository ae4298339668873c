// A progress manager in a test scene: save manager, event bus, screens "main" and "game", the
// "not_enough_hints" popup, a board with its labels, the hint label and the level buttons, and a
// small catalogue. An optional save file is written before anything reads it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/board_harness.h"
#include "common/test_world.h"
#include "engine/files.h"
#include "engine/game_object.h"
#include "engine/text_asset.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/json_writer.h"
#include "framework/popup.h"
#include "framework/popup_manager.h"
#include "framework/save_manager.h"
#include "framework/screen.h"
#include "framework/screen_manager.h"
#include "puzzle/game_event_manager.h"
#include "puzzle/game_grid.h"
#include "puzzle/game_manager.h"
#include "puzzle/grid_cell.h"

namespace Testing {

// Two lines on a 2 × 3 board, one interior cell each; the id is "<packId>_<index>".
inline std::string TwoLineLevel(const std::string& id) {
    // Each line runs along its own row, from column 0 to column 2, so a finished line covers just
    // the cell in column 1. Tests can write complete paths by hand, such as 0_0 0_1 0_2.
    return MakeLevelText(id, {"...", "..."}, {"0_0 0_1 0_2", "1_0 1_1 1_2"});
}

// Level ids are counted from 0, so MakePack("pack_a", 4) yields pack_a_0 to pack_a_3, the ids by
// which tests look up records. The same id goes into the asset's path, which shows up in error
// messages. With 0 levels the pack is valid but empty.
inline std::unique_ptr<Tavik::Lintra::PackInfo> MakePack(const std::string& packId, int levels) {
    auto pack = std::make_unique<Tavik::Lintra::PackInfo>();
    pack->packId = packId;
    pack->packName = packId;
    for (int i = 0; i < levels; ++i) {
        std::string id = packId + "_" + std::to_string(i);
        pack->levelFiles.push_back(
            std::make_shared<Engine::InMemoryTextAsset>("levels/" + id + ".txt", TwoLineLevel(id)));
    }
    return pack;
}

struct GameManagerOptions {
    // Settings applied before the manager awakes.
    std::function<void(Tavik::Lintra::GameManager&)> configure;
    // The whole save file's text; none: no file.
    std::optional<std::string> saveFile;
};

// The catalogue: one bundle with "pack_a" (4 levels, open), "pack_stars" (2 levels, 10 stars
// to open) and "pack_empty" (no level files). One harness at a time: its managers are singletons.
class GameManagerHarness {
  public:
    // Builds the scene in the order its parts depend on each other: save file, shared managers,
    // screens and popup, board, and the progress manager last. By the time the constructor
    // returns, one frame has run and "main" is showing.
    explicit GameManagerHarness(GameManagerOptions options = {}) {
        if (options.saveFile) {
            EXPECT_TRUE(Engine::WriteWholeFileAtomic(world.files.DataPath("save.json").string(),
                                                     *options.saveFile));
        }
        Engine::Scene& scene = world.scene();
        Engine::GameObject* managers = scene.CreateObject("Managers");
        managers->AddComponent<Tavik::SaveManager>();
        // CountEvent registers through this pointer, so it must be set before the two calls below.
        // Registering here, before the progress manager exists, also means no event of its startup
        // is missed.
        bus = managers->AddComponent<Tavik::Lintra::GameEventManager>();
        CountEvent(Tavik::Lintra::GameEventManager::EventId_LevelStarted, levelStarted);
        CountEvent(Tavik::Lintra::GameEventManager::EventId_StarsIncreased, starsIncreased);
        popups = managers->AddComponent<Tavik::PopupManager>();
        screens = managers->AddComponent<Tavik::ScreenManager>();

        Engine::GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        for (const char* id : {"main", "bundles", "pack_levels", "game"}) {
            auto* screen = canvas->CreateChild(id)->AddComponent<Tavik::Screen>();
            // The id is what the screen manager reports as the current screen and keeps in its
            // back stack, and the tests compare against it.
            screen->id = id;
            screens->screens.push_back(screen);
        }
        notEnoughHints = canvas->CreateChild("not_enough_hints")->AddComponent<Tavik::Popup>();
        popups->RegisterPopup("not_enough_hints", notEnoughHints);
        // The board comes before the progress manager, which is handed the grid pointer further
        // down.
        BuildBoard(canvas);
        hintText = canvas->CreateChild("hintAmountText")->AddComponent<Engine::Text>();
        lastButton = canvas->CreateChild("lastLevelButton")->AddComponent<Engine::Button>();
        nextButton = canvas->CreateChild("nextLevelButton")->AddComponent<Engine::Button>();

        // The object is created outside the scene, so that the catalogue, the labels and the
        // caller's settings are in place before the manager awakes.
        auto managerObject = Engine::GameObject::Create("GameManager");
        auto* built = managerObject->AddComponent<Tavik::Lintra::GameManager>();
        auto bundle = std::make_unique<Tavik::Lintra::BundleInfo>();
        bundle->bundleName = "Bundle";
        bundle->packInfos.push_back(MakePack("pack_a", 4));
        bundle->packInfos.push_back(MakePack("pack_stars", 2));
        // back() means the pack pushed last, so these two lines must stay between the pushes of
        // "pack_stars" and "pack_empty".
        bundle->packInfos.back()->unlockType = Tavik::Lintra::PackUnlockType::Stars;
        bundle->packInfos.back()->unlockStarsAmount = 10;
        bundle->packInfos.push_back(MakePack("pack_empty", 0));
        built->bundleInfos.push_back(std::move(bundle));
        built->gameGrid = grid;
        built->hintAmountText = hintText;
        built->lastLevelButton = lastButton;
        built->nextLevelButton = nextButton;
        // Runs after the fixed wiring, so a test can override anything set above, and still before
        // the manager awakes.
        if (options.configure) {
            options.configure(*built);
        }
        // Ownership passes to the scene here and managerObject is given up, which is why the
        // component pointer was taken beforehand.
        scene.Instantiate(std::move(managerObject));
        manager = built;
        // The bus releases held events and the screen manager shows "main" at the first frame.
        world.Frames(1);
    }

    Tavik::Lintra::GameManager& Manager() { return *manager; }
    Tavik::Lintra::PackInfo& Pack(size_t index) {
        // There is a single bundle, so an index is enough to name a pack: 0 is "pack_a", 1
        // "pack_stars" and 2 "pack_empty". A bad index throws through at() instead of reading past
        // the end.
        return *manager->bundleInfos.front()->packInfos.at(index);
    }
    Tavik::Lintra::LevelData& Level(size_t pack, size_t index) {
        // Returns the pack's own level object, not a copy, so tests can compare its address with
        // the active level and plant an undo step on it.
        return *Pack(pack).LevelDatas().at(index);
    }
    bool Start(size_t pack, size_t index) {
        return manager->StartLevel(&Pack(pack), &Level(pack, index));
    }
    // The "game" section as the manager writes it.
    std::string SectionText() {
        // If the section cannot be converted, the placeholder text is returned, so a caller can
        // search the result without checking an optional.
        return Tavik::Utilities::ConvertToJsonString(manager->Save()).value_or("<none>");
    }
    bool HintPopupOpen() const {
        // Compares the popup object itself, so another popup being open does not count.
        for (Tavik::Popup* open : popups->ActivePopups()) {
            if (open == notEnoughHints) {
                return true;
            }
        }
        return false;
    }

    // Must stay the first member: it is ready before the constructor body uses it and is destroyed
    // after the other members. The raw pointers below refer to objects in its scene and are not
    // owned here.
    TestWorld world;
    Tavik::Lintra::GameEventManager* bus = nullptr;
    Tavik::PopupManager* popups = nullptr;
    Tavik::ScreenManager* screens = nullptr;
    Tavik::Popup* notEnoughHints = nullptr;
    Tavik::Lintra::GameGrid* grid = nullptr;
    Engine::Text* movesText = nullptr;
    Engine::Text* hintText = nullptr;
    Engine::Button* undoButton = nullptr;
    Engine::Button* lastButton = nullptr;
    Engine::Button* nextButton = nullptr;
    int levelStarted = 0;
    int starsIncreased = 0;

  private:
    // The handler keeps a reference to the counter, so the counter must live as long as the
    // registration. Only members of the harness are passed in, and for the same reason the harness
    // must not be copied or moved.
    void CountEvent(const char* eventId, int& counter) {
        bus->RegisterEventHandler(
            eventId,
            Tavik::EventHandler::FromFunction(
                &counter, [&counter](const std::string&, const Tavik::EventData&) { ++counter; }));
    }
    void BuildBoard(Engine::GameObject* canvas) {
        Engine::GameObject* board = canvas->CreateChild("Board");
        // 600 by 400 divides into exactly 3 by 2 square cells of 200, the shape of the levels
        // built by TwoLineLevel.
        board->Transform().sizeDelta = {600, 400};
        Engine::GameObject* cursor = board->CreateChild("Cursor");
        cursor->SetActive(false);
        grid = board->AddComponent<Tavik::Lintra::GameGrid>();
        // The board object is its own container, so cells are added beside the cursor as children
        // of the same object.
        grid->gridContainer = board;
        grid->gridCellTemplate = Tavik::Lintra::GridCell::MakeTemplate(100);
        grid->cursorImage = cursor->AddComponent<Engine::Image>();
        movesText = canvas->CreateChild("moveAmountText")->AddComponent<Engine::Text>();
        grid->moveAmountText = movesText;
        grid->lineAmountText = canvas->CreateChild("lineAmountText")->AddComponent<Engine::Text>();
        grid->fillAmountText = canvas->CreateChild("fillAmountText")->AddComponent<Engine::Text>();
        undoButton = canvas->CreateChild("undoButton")->AddComponent<Engine::Button>();
        grid->undoButton = undoButton;
    }

    Tavik::Lintra::GameManager* manager = nullptr;
};

}  // namespace Testing
