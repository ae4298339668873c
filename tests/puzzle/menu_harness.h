// The menu screens in a test scene, built like the game's: managers, then a canvas with the
// screens "main", "bundles", "pack_levels" and "game" and the top bar, joining the scene together.
// Rows are real pooled rows; presses go through the event system at an element's centre.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "common/test_world.h"
#include "engine/game_object.h"
#include "engine/input/event_system.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/vertical_layout.h"
#include "framework/popup_manager.h"
#include "framework/progress_bar.h"
#include "framework/save_manager.h"
#include "framework/screen_manager.h"
#include "puzzle/bundle_screen.h"
#include "puzzle/game_event_manager.h"
#include "puzzle/game_manager.h"
#include "puzzle/game_manager_fixture.h"
#include "puzzle/level_list_item.h"
#include "puzzle/level_list_screen.h"
#include "puzzle/main_screen.h"
#include "puzzle/pack_list_item.h"
#include "puzzle/top_bar.h"

namespace Testing {

// Assembles a small menu scene in code, wiring components field by field, and offers helpers to
// act on it and look up its rows. The constructor builds the objects detached, then hands the
// roots to the world in one call, so their order in that list decides whose hooks run first. From
// then on the world's scene owns the objects and the harness keeps plain pointers to them. A test
// sets progress through the manager, taps elements, runs frames on the world and reads the rows
// back. Managers have to be built before the screens, because BuildScreens registers its screens
// with the screen manager.
constexpr float kMenuRowHeight = 100;
// Ten level rows of 100 fill this height, before any spacing. The 30 levels of "pack_long" need
// about three times as much, which gives the scroll tests room to move.
constexpr float kMenuViewportHeight = 1000;
// The width of a full progress bar; tests work out the expected fill from it.
constexpr float kProgressTrackWidth = 400;

// An aggregate, so MenuHarnessOptions{1} sets the bundle count alone. A count below 1 still yields
// "Starter", which is added unconditionally.
struct MenuHarnessOptions {
    // Bundles "Starter", "Second", "Third", … ; at least 1.
    int bundles = 3;
    // The canvas (screens and top bar) joins the scene before the managers, so its components'
    // hooks run first; by default they run after the managers', as in the game.
    bool canvasFirst = false;
};

// Bundle 0 "Starter": "pack_ten" (10 levels), "pack_stars" (2 levels, 40 stars to open),
// "pack_long" (30 levels). Later bundles: one pack "pack_<bundle>" of 3 levels each.
class MenuHarness {
  public:
    // The back button's listener captures this harness by address, so a harness must stay where it
    // was constructed and not be copied or moved.
    explicit MenuHarness(MenuHarnessOptions options = {}) {
        // Also sets bus, screens and manager; BuildScreens below writes through screens.
        auto managers = BuildManagers(options);
        auto canvasRoot = Engine::GameObject::Create("Canvas");
        canvas = canvasRoot->AddComponent<Engine::Canvas>();
        BuildScreens(canvasRoot.get());
        BuildTopBar(canvasRoot.get());
        auto eventRoot = Engine::GameObject::Create("EventSystem");
        events = eventRoot->AddComponent<Engine::EventSystem>();
        // Filled with push_back because an initializer list would copy its elements, and
        // unique_ptr cannot be copied.
        std::vector<std::unique_ptr<Engine::GameObject>> roots;
        if (options.canvasFirst) {
            roots.push_back(std::move(canvasRoot));
            roots.push_back(std::move(managers));
        } else {
            roots.push_back(std::move(managers));
            roots.push_back(std::move(canvasRoot));
        }
        roots.push_back(std::move(eventRoot));
        // The local root pointers are null by now; the objects are reached through the harness's
        // plain pointers.
        world.scene().InstantiateRoots(std::move(roots));
        // Gets the components' first-frame work done before a test touches the menus.
        world.Frames(1);
    }

    // Returns the manager's own object, so tests can compare addresses with what a screen or the
    // top bar holds. An index outside the catalogue throws from at().
    Tavik::Lintra::BundleInfo& Bundle(size_t index) { return *manager->bundleInfos.at(index); }
    Tavik::Lintra::PackInfo& Pack(size_t bundle, size_t index) {
        return *Bundle(bundle).packInfos.at(index);
    }
    Tavik::Lintra::LevelData& Level(size_t bundle, size_t pack, size_t index) {
        return *Pack(bundle, pack).LevelDatas().at(index);
    }
    // Marks levels 0 … count − 1 of a pack completed (with stars where `starred`).
    void Complete(size_t bundle, size_t pack, int count, bool starred = false) {
        // Goes up from the first level: a count of 3 completes indices 0, 1 and 2, and 0 changes
        // nothing. A count above the pack's size throws from Level once the valid levels are
        // marked.
        for (int i = 0; i < count; ++i) {
            manager->SetLevelComplete(Level(bundle, pack, static_cast<size_t>(i)),
                                      starred ? Tavik::Lintra::GameManager::kStatusStarred
                                              : Tavik::Lintra::GameManager::kStatusCompleted);
        }
    }

    // A press and release at the element's centre, as a finger would.
    void Tap(Engine::GameObject* element) {
        // The centre is computed from the current layout, so rows that were just created need a
        // frame before they are tapped.
        Engine::Vector2 centre =
            element->Transform().LocalToWorld(element->Transform().GetRect().center());
        Engine::Vector2 screen = canvas->WorldToScreen(centre);
        // The event carries a point, not the element, so the press goes to whatever the event
        // system finds there. Down and Up use the same pointer id and position, with no frame in
        // between.
        events->ProcessEvent(Engine::InputEvent::Down(0, screen));
        events->ProcessEvent(Engine::InputEvent::Up(0, screen));
    }
    // The component must not be null, and PackRow and LevelRow can return null, so check their
    // result where a row may be missing.
    void Tap(Engine::Component* element) { Tap(element->GetGameObject()); }

    // The active pack rows of a container, top first.
    std::vector<Tavik::Lintra::PackListItem*> PackRows(Engine::RectTransform* container) const {
        std::vector<Tavik::Lintra::PackListItem*> rows;
        Engine::GameObject* holder = container->GetGameObject();
        for (size_t i = 0; i < holder->ChildCount(); ++i) {
            Engine::GameObject* child = holder->GetChild(i);
            // Rows returned to a pool are inactive, so one still parented here is not counted.
            // Nothing is sorted: top first relies on the children being in layout order.
            if (child->ActiveSelf()) {
                if (auto* row = child->GetComponent<Tavik::Lintra::PackListItem>()) {
                    rows.push_back(row);
                }
            }
        }
        return rows;
    }
    std::vector<Tavik::Lintra::PackListItem*> ShownPackRows() const {
        // The active container changes at the start of a page turn, so during a slide these are
        // the incoming page's rows.
        return PackRows(bundles->ActivePackListContainer());
    }
    // The pack row showing `packName` in the shown container; null when none does.
    Tavik::Lintra::PackListItem* PackRow(const std::string& packName) const {
        for (auto* row : ShownPackRows()) {
            // Matches the text on show, which works as a key because the harness gives each pack
            // its own name.
            if (row->nameText->text == packName) {
                return row;
            }
        }
        return nullptr;
    }
    Tavik::Lintra::LevelListItem* LevelRow(int index) const {
        auto* list = levels->LevelListHandler();
        // Null when the screen has no list handler. The cast is unchecked and relies on
        // LevelRowTemplate putting a LevelListItem on each row.
        return list ? static_cast<Tavik::Lintra::LevelListItem*>(list->ItemAt(index)) : nullptr;
    }
    // Opens "bundles" from home and then the pack with this name.
    void OpenPack(const std::string& packName) {
        // Skipped when the bundle screen is already up, so that it is not shown a second time.
        if (screens->CurrentScreenId() != "bundles") {
            screens->Show("bundles");
        }
        // Lets the rows be laid out, so that Tap aims at their final place.
        world.Frames(1);
        Tavik::Lintra::PackListItem* row = PackRow(packName);
        // A failed ASSERT returns from this helper alone; the calling test carries on. It also
        // requires the function to return void.
        ASSERT_NE(row, nullptr) << packName;
        // Opens the levels only for an unlocked pack; a locked row ignores the tap and the screen
        // stays on "bundles".
        Tap(row);
        world.Frames(1);
    }

    // Owns the scene and with it the objects behind the pointers below, none of which may be
    // deleted through the harness.
    TestWorld world;
    Engine::Canvas* canvas = nullptr;
    Engine::EventSystem* events = nullptr;
    Tavik::Lintra::GameManager* manager = nullptr;
    Tavik::Lintra::GameEventManager* bus = nullptr;
    Tavik::ScreenManager* screens = nullptr;
    Tavik::Lintra::MainScreen* mainScreen = nullptr;
    Tavik::Lintra::BundleScreen* bundles = nullptr;
    Tavik::Lintra::LevelListScreen* levels = nullptr;
    // A plain Screen without puzzle content; tests only check that navigation arrives here.
    Tavik::Screen* game = nullptr;
    Tavik::Lintra::TopBar* topBar = nullptr;
    Engine::Button* backButton = nullptr;

  private:
    std::unique_ptr<Engine::GameObject> BuildManagers(const MenuHarnessOptions& options) {
        auto managers = Engine::GameObject::Create("Managers");
        managers->AddComponent<Tavik::SaveManager>();
        bus = managers->AddComponent<Tavik::Lintra::GameEventManager>();
        managers->AddComponent<Tavik::PopupManager>();
        screens = managers->AddComponent<Tavik::ScreenManager>();
        manager = managers->AddComponent<Tavik::Lintra::GameManager>();
        // The catalogue is filled while the managers are still detached, so it is complete before
        // any hook runs in the scene.
        manager->bundleInfos.push_back(StarterBundle());
        const char* names[] = {"Second", "Third", "Fourth", "Fifth"};
        for (int b = 1; b < options.bundles; ++b) {
            auto bundle = std::make_unique<Tavik::Lintra::BundleInfo>();
            // Bundle 1 is "Second" and bundle 4 "Fifth"; bundle 5 wraps round to "Second". Pack
            // names use b itself and so stay distinct.
            bundle->bundleName = names[(b - 1) % 4];
            bundle->packListItemTemplate = PackRowTemplate();
            bundle->packInfos.push_back(MakePack("pack_" + std::to_string(b), 3));
            manager->bundleInfos.push_back(std::move(bundle));
        }
        return managers;
    }

    static std::unique_ptr<Tavik::Lintra::BundleInfo> StarterBundle() {
        auto bundle = std::make_unique<Tavik::Lintra::BundleInfo>();
        bundle->bundleName = "Starter";
        bundle->packListItemTemplate = PackRowTemplate();
        bundle->packInfos.push_back(MakePack("pack_ten", 10));
        bundle->packInfos.push_back(MakePack("pack_stars", 2));
        // back() is still "pack_stars" here, so the lock has to be set before "pack_long" is
        // added.
        bundle->packInfos.back()->unlockType = Tavik::Lintra::PackUnlockType::Stars;
        bundle->packInfos.back()->unlockStarsAmount = 40;
        bundle->packInfos.push_back(MakePack("pack_long", 30));
        return bundle;
    }

    static Engine::GameObject* Child(Engine::GameObject* parent, const std::string& name,
                                     Engine::Vector2 size = {100, 50}) {
        Engine::GameObject* child = parent->CreateChild(name);
        child->Transform().sizeDelta = size;
        return child;
    }

    static Engine::Template PackRowTemplate() {
        // Each call builds a complete, separate row and hands over its ownership. The item's
        // fields point into the row's own children, so they live and die with it.
        return [] {
            auto row = Engine::GameObject::Create("pack_row");
            row->Transform().sizeDelta = {800, 200};
            row->AddComponent<Engine::Image>();
            row->AddComponent<Engine::Button>();
            auto* item = row->AddComponent<Tavik::Lintra::PackListItem>();
            item->nameText = Child(row.get(), "nameText")->AddComponent<Engine::Text>();
            item->descriptionText =
                Child(row.get(), "descriptionText")->AddComponent<Engine::Text>();
            Engine::GameObject* track = Child(row.get(), "progressBar", {kProgressTrackWidth, 20});
            Engine::GameObject* fill = Child(track, "bar", {0, 20});
            // Both anchors lie on the track's left edge and the pivot is on the fill's left side,
            // so sizeDelta.x is the fill's whole width and it grows to the right. Tests read that
            // value directly.
            fill->Transform().anchorMin = {0, 0};
            fill->Transform().anchorMax = {0, 1};
            fill->Transform().pivot = {0, 0.5f};
            auto* bar = track->AddComponent<Tavik::ProgressBar>();
            // The bar measures its fill against the track, 400 wide.
            bar->barFillArea = &track->Transform();
            bar->bar = &fill->Transform();
            item->progressBarContainer = bar;
            item->progressText = Child(row.get(), "progressText")->AddComponent<Engine::Text>();
            item->lockedContainer = Child(row.get(), "lockedContainer");
            item->starsLockedContainer = Child(row.get(), "starsLockedContainer");
            // A child of the stars container, so hiding that container hides this text too.
            item->starAmountText =
                Child(item->starsLockedContainer, "starAmountText")->AddComponent<Engine::Text>();
            return row;
        };
    }

    static Engine::Template LevelRowTemplate() {
        return [] {
            auto row = Engine::GameObject::Create("level_row");
            row->Transform().sizeDelta = {800, kMenuRowHeight};
            row->AddComponent<Engine::Image>();
            row->AddComponent<Engine::Button>();
            auto* item = row->AddComponent<Tavik::Lintra::LevelListItem>();
            item->levelNumberText =
                Child(row.get(), "levelNumberText")->AddComponent<Engine::Text>();
            // Four separate images, so that a test can see which of them are enabled and notice if
            // more than one is.
            item->starIcon = Child(row.get(), "starIcon")->AddComponent<Engine::Image>();
            item->completeIcon = Child(row.get(), "completeIcon")->AddComponent<Engine::Image>();
            item->lockedIcon = Child(row.get(), "lockedIcon")->AddComponent<Engine::Image>();
            item->playIcon = Child(row.get(), "playIcon")->AddComponent<Engine::Image>();
            return row;
        };
    }

    // Adds a screen that fills the canvas. The id serves as both the object's name and the key
    // passed to Show, and the screen is appended to screenList for BuildScreens to register.
    template <typename S>
    S* AddScreen(Engine::GameObject* parent, const std::string& id) {
        Engine::GameObject* object = parent->CreateChild(id);
        object->Transform().Stretch();
        auto* screen = object->AddComponent<S>();
        screen->id = id;
        screenList.push_back(screen);
        return screen;
    }

    // A masked scroll view over the screen's middle with a top-anchored content that stacks rows.
    static Engine::ScrollRect* AddListView(Engine::GameObject* screen) {
        Engine::GameObject* view = screen->CreateChild("scroll_view");
        view->Transform().sizeDelta = {800, kMenuViewportHeight};
        view->AddComponent<Engine::Image>();
        view->AddComponent<Engine::RectMask>();
        auto* scroll = view->AddComponent<Engine::ScrollRect>();
        Engine::GameObject* content = view->CreateChild("content");
        // Anchored and pivoted at the view's top edge and stretched to its width, so
        // anchoredPosition.y is 0 at the top of the list and rises as the list scrolls down.
        content->Transform().anchorMin = {0, 1};
        content->Transform().anchorMax = {1, 1};
        content->Transform().pivot = {0.5f, 1};
        content->Transform().sizeDelta = {0, 0};
        content->AddComponent<Engine::VerticalLayout>();
        scroll->content = &content->Transform();
        return scroll;
    }

    void BuildScreens(Engine::GameObject* root) {
        mainScreen = AddScreen<Tavik::Lintra::MainScreen>(root, "main");

        bundles = AddScreen<Tavik::Lintra::BundleScreen>(root, "bundles");
        bundles->bundleText =
            Child(bundles->GetGameObject(), "bundleText")->AddComponent<Engine::Text>();
        // Each tuple holds the address of a screen field, so the assignment at the end of the loop
        // sets that field.
        for (auto [button, name, x] :
             {std::tuple{&bundles->leftBundleButton, "leftBundleButton", -400.0f},
              std::tuple{&bundles->rightBundleButton, "rightBundleButton", 400.0f}}) {
            Engine::GameObject* object = Child(bundles->GetGameObject(), name, {100, 100});
            // The list view is 1000 high around the centre and ends at 500. Buttons 100 high at
            // 650 start at 600, so a tap on them does not land on the list.
            object->Transform().anchoredPosition = {x, 650};
            object->AddComponent<Engine::Image>();
            *button = object->AddComponent<Engine::Button>();
        }
        Engine::ScrollRect* packScroll = AddListView(bundles->GetGameObject());
        bundles->packListScrollRect = packScroll;
        // The container given here is one of the two pages; the other is the screen's own clone of
        // it.
        bundles->packListContainer = packScroll->content;

        levels = AddScreen<Tavik::Lintra::LevelListScreen>(root, "pack_levels");
        Engine::ScrollRect* levelScroll = AddListView(levels->GetGameObject());
        levels->levelListScrollRect = levelScroll;
        levels->levelListContainer = levelScroll->content;
        levels->levelListItemTemplate = LevelRowTemplate();
        levels->packNameText =
            Child(levels->GetGameObject(), "packNameText")->AddComponent<Engine::Text>();

        game = AddScreen<Tavik::Screen>(root, "game");
        // Comes last, when all four screens are in the list.
        screens->screens = screenList;
    }

    void BuildTopBar(Engine::GameObject* canvasRoot) {
        Engine::GameObject* bar = canvasRoot->CreateChild("TopBar");
        bar->Transform().anchorMin = {0, 1};
        bar->Transform().anchorMax = {1, 1};
        bar->Transform().pivot = {0.5f, 1};
        bar->Transform().sizeDelta = {0, 150};
        // Built after the screens, which makes the bar a later child of the same canvas.
        topBar = bar->AddComponent<Tavik::Lintra::TopBar>();
        topBar->headerText = Child(bar, "headerText")->AddComponent<Engine::Text>();
        topBar->starAmountText = Child(bar, "starAmountText")->AddComponent<Engine::Text>();
        Engine::GameObject* back = Child(bar, "backButton", {100, 100});
        back->Transform().anchoredPosition = {-400, -75};
        back->AddComponent<Engine::Image>();
        // The top bar holds the button's canvas group, while the harness keeps the button itself
        // for tests to tap.
        topBar->backButton = back->AddComponent<Engine::CanvasGroup>();
        backButton = back->AddComponent<Engine::Button>();
        backButton->AddClickListener([this] { screens->Back(); });
    }

    // Collected by AddScreen in the order of its calls and read by BuildScreens.
    std::vector<Tavik::Screen*> screenList;
};

}  // namespace Testing
