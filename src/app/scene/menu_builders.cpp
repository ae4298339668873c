// The menu screens: home "main", the bundle screen "bundles" with its pack rows, and the level list
// "pack_levels" with its level rows.
#include <optional>

#include "app/scene/row_automation_ids.h"
#include "app/scene/scene_parts.h"
#include "app/scene/screen_factory.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/vertical_layout.h"
#include "framework/popup_manager.h"
#include "framework/progress_bar.h"
#include "framework/screen_manager.h"
#include "puzzle/bundle_screen.h"
#include "puzzle/level_list_item.h"
#include "puzzle/level_list_screen.h"
#include "puzzle/main_screen.h"
#include "puzzle/pack_list_item.h"

namespace Orbelle {
namespace {

using Engine::GameObject;
using Engine::TextAlignment;

// Screens in this file start their own content below this height. On the bundle screen the header
// begins at 170 + 20 = 190 and the list at 170 + 180 = 350.
constexpr float kTopBarHeight = 170;

// Plain pointers into the screen's object tree, which owns both. They let a builder wire the list
// into its screen component and are not meant to be kept beyond that.
struct ScrollView {
    Engine::ScrollRect* scroll = nullptr;
    GameObject* content = nullptr;
};

// A clipped viewport from `fromTop` to `bottomInset` above the screen's bottom, holding a list
// anchored at its top; with `spacing` set, a vertical layout stacks its children.
ScrollView MakeScrollView(GameObject* screen, float fromTop, float bottomInset,
                          std::optional<float> spacing) {
    GameObject* viewport = Ui::Node(screen, "viewport");
    // The insets run left, bottom, right, top, so the viewport spans the full width and follows
    // the screen's height.
    Ui::Fill(viewport, 0, bottomInset, 0, fromTop);
    // Transparent, but it catches drags between rows.
    Ui::AddImage(viewport, "ui/white", Engine::Color::Clear(), true);
    // Cuts off rows that have scrolled past the viewport's edges; without it they would draw over
    // the header above.
    viewport->AddComponent<Engine::RectMask>();
    GameObject* content = Ui::Node(viewport, "content");
    auto& t = content->Transform();
    // Both anchors lie on the viewport's top edge and the pivot is at the content's top, so added
    // height extends downwards and the first row stays in place. A sizeDelta of zero in x means
    // exactly the viewport's width.
    t.anchorMin = {0, 1};
    t.anchorMax = {1, 1};
    t.pivot = {0.5f, 1};
    t.sizeDelta = {0, 0};
    // Without a spacing no layout is added, and the caller has to position the rows itself. Both
    // screens here pass one, 36 for packs and 24 for levels.
    if (spacing) {
        auto* layout = content->AddComponent<Engine::VerticalLayout>();
        layout->spacing = *spacing;
        layout->paddingTop = 24;
        layout->paddingBottom = 60;
    }
    // The scroller sits on the viewport, the object whose image catches the drags, and moves the
    // content beneath it.
    auto* scroll = viewport->AddComponent<Engine::ScrollRect>();
    scroll->viewport = &viewport->Transform();
    scroll->content = &content->Transform();
    return {scroll, content};
}

// The progress track and its growing fill.
Tavik::ProgressBar* MakeProgressBar(GameObject* parent, Engine::Vector2 size,
                                    Engine::Vector2 offset) {
    GameObject* track = Ui::Node(parent, "progressBarContainer", size);
    Ui::Place(track, {0, 0}, offset, size);
    Ui::AddImage(track, "ui/pill", Theme::kPanelRaised);
    GameObject* fill = Ui::Node(track, "bar", {size.y, size.y});
    // The fill starts as a square as high as the track, pinned to the track's left middle, so that
    // it grows to the right. For the 700 by 36 track of a pack row that is 36 by 36, which the
    // pill sprite draws as a dot.
    Ui::Place(fill, {0, 0.5f}, {0, 0}, {size.y, size.y});
    Ui::AddImage(fill, "ui/pill", Theme::kAccent);
    auto* bar = track->AddComponent<Tavik::ProgressBar>();
    // The track itself is the fill area, so a full bar is as wide as the track and a resized track
    // needs no second number here.
    bar->barFillArea = &track->Transform();
    bar->bar = &fill->Transform();
    // An empty pack shows an empty track, not a dot of progress it does not have.
    bar->minSize = 0;
    return bar;
}

// One pack row: name, description, progress bar and count, and the two lock overlays.
Engine::Template PackRowTemplate() {
    // The lambda captures nothing and builds a fresh row on each call, so the template may outlive
    // this function and be called as often as rows are needed.
    return [] {
        auto row = Engine::GameObject::Create("PackListItem");
        row->Transform().sizeDelta = {1000, 290};
        // The last argument makes the panel catch touches, which the button on the same object
        // relies on.
        Ui::AddImage(row.get(), "ui/panel", Theme::kPanel, true);
        row->AddComponent<Engine::Button>();
        auto* item = row->AddComponent<Tavik::Lintra::PackListItem>();

        // First child, so its shade lies under the texts: they keep their contrast while the
        // row reads as locked.
        GameObject* locked = Ui::Node(row.get(), "lockedContainer");
        Ui::Fill(locked);
        Ui::AddImage(
            locked, "ui/panel",
            Engine::Color{Theme::kBackground.r, Theme::kBackground.g, Theme::kBackground.b, 0.55f});
        // Placed from the row's centre: 400 to the right with a width of 84 covers 858 to 942 of
        // the row's 1000. The right edges of the name and description below are chosen to stay
        // left of 858.
        Ui::MakeIcon(locked, "lock", "ui/lock", Theme::kTextMuted, {84, 84}, {400, 0});
        item->lockedContainer = locked;
        // What opens the pack, as a warm pill along the row's bottom, clear of the description.
        // Wide enough for "Collect" and a three-digit count in one line at half scale, where
        // the font rounds up.
        GameObject* starsLocked = Ui::Node(locked, "starsLockedContainer", {420, 72});
        // Measured from the row's bottom left corner. The pill's top is 18 + 72 = 90 above the
        // bottom, or 200 below the top of the 290 high row, just under the description, which ends
        // at 110 + 86 = 196.
        Ui::Place(starsLocked, {0, 0}, {40, 18}, {420, 72});
        Ui::AddImage(
            starsLocked, "ui/pill",
            Engine::Color{Theme::kAccentWarm.r, Theme::kAccentWarm.g, Theme::kAccentWarm.b, 0.16f});
        GameObject* amount = Ui::Node(starsLocked, "starAmountText");
        // The right inset keeps the number off the star. The text ends at 420 - 84 = 336, and the
        // star, centred at 210 + 158 = 368 and 52 wide, begins at 342.
        Ui::Fill(amount, 24, 0, 84, 0);
        item->starAmountText =
            Ui::AddLabel(amount, "", 42, Theme::kAccentWarm, TextAlignment::MiddleRight, true);
        Ui::MakeIcon(starsLocked, "star", "ui/star", Theme::kAccentWarm, {52, 52}, {158, 0});
        // Nested in lockedContainer, so it can show only while that one is active; a lock without
        // a star price needs just this inner object hidden.
        item->starsLockedContainer = starsLocked;

        GameObject* name = Ui::Node(row.get(), "nameText");
        Ui::TopBand(name, 36, 76, 48);
        // TopBand has already set the vertical offsets, so y is read back and only the right edge
        // moves. It ends 150 short of the row's edge, at 850, which leaves 8 before the lock icon.
        name->Transform().SetOffsetMax({-150, name->Transform().OffsetMax().y});
        item->nameText = Ui::AddLabel(name, "", 58, Theme::kText, TextAlignment::MiddleLeft, true);
        // The two name colours go to the item as data, so the row's look in either state is
        // decided here and the item only has to pick one.
        item->nameColor = Theme::kText;
        item->lockedNameColor = Theme::kTextMuted;
        GameObject* description = Ui::Node(row.get(), "descriptionText");
        Ui::TopBand(description, 110, 86, 48);
        // Clear of the lock icon on the right by a gap that still reads at half scale; the
        // longest shipped descriptions take two lines, which end above the "Collect N" pill.
        description->Transform().SetOffsetMax({-200, description->Transform().OffsetMax().y});
        item->descriptionText =
            Ui::AddLabel(description, "", 34, Theme::kTextMuted, TextAlignment::UpperLeft);

        // The bar shares the bottom left area with the star pill of the locked state, so the two
        // are alternatives and must not be visible together.
        item->progressBarContainer = MakeProgressBar(row.get(), {700, 36}, {48, 46});
        // The count sits beside the track but belongs to it: both go while the pack is locked.
        GameObject* progress =
            Ui::Node(item->progressBarContainer->GetGameObject(), "progressText", {200, 60});
        // Anchored to the track's right end and pushed 204 past it, so the 200 wide text begins 4
        // after the track. In row terms it ends at 48 + 700 + 204 = 952, which gives the right
        // side the same margin of 48 as the left.
        Ui::Place(progress, {1, 0.5f}, {204, 0}, {200, 60});
        item->progressText =
            Ui::AddLabel(progress, "", 40, Theme::kText, TextAlignment::MiddleRight, true);

        auto* ids = row->AddComponent<RowAutomationIds>();
        ids->prefix = "bundles/pack";
        // These are the names of nodes created above. Renaming a node means changing its entry
        // here as well.
        ids->parts = {"nameText",       "descriptionText", "progressBarContainer", "progressText",
                      "starAmountText", "lockedContainer", "starsLockedContainer"};
        return row;
    };
}

// One level row: its number and the one icon that tells its state.
Engine::Template LevelRowTemplate() {
    // As with the pack row, each call builds a new row. The pointers stored in the item refer to
    // objects inside that same row, so rows share nothing with one another.
    return [] {
        auto row = Engine::GameObject::Create("LevelListItem");
        row->Transform().sizeDelta = {1000, 150};
        Engine::Image* background = Ui::AddImage(row.get(), "ui/panel", Theme::kPanel, true);
        row->AddComponent<Engine::Button>();
        auto* item = row->AddComponent<Tavik::Lintra::LevelListItem>();
        // The item gets the background image along with its colours so that it can repaint the row
        // when the level's state changes, instead of needing a template for each state.
        item->rowBackground = background;
        item->rowColor = Theme::kPanel;
        item->playableRowColor = Theme::kPanelRaised;
        item->textColor = Theme::kText;
        item->captionColor = Theme::kTextMuted;
        item->lockedTextColor = Theme::kLocked;
        GameObject* caption = Ui::Node(row.get(), "captionText");
        // The caption's box covers 48 to 400 and the number's box starts at 190, so they overlap.
        // It works because both are left aligned and the word ends before 190; a longer caption or
        // a larger font would run into the number.
        Ui::Fill(caption, 48, 0, 600, 0);
        item->captionText =
            Ui::AddLabel(caption, "Level", 44, Theme::kTextMuted, TextAlignment::MiddleLeft);
        GameObject* number = Ui::Node(row.get(), "levelNumberText");
        Ui::Fill(number, 190, 0, 300, 0);
        item->levelNumberText =
            Ui::AddLabel(number, "", 60, Theme::kText, TextAlignment::MiddleLeft, true);
        // All four icons get the same size and place, so at most one may be visible at a time.
        // Choosing it is left to the item, which receives a pointer to each. The lambda captures
        // by reference and is used only while the row is being built.
        auto icon = [&](const char* name, const char* sprite, Engine::Color color) {
            Engine::Image* image = Ui::MakeIcon(row.get(), name, sprite, color, {84, 84}, {400, 0});
            return image;
        };
        item->starIcon = icon("starIcon", "ui/star", Theme::kAccentWarm);
        item->completeIcon = icon("completeIcon", "ui/check", Theme::kAccent);
        item->lockedIcon = icon("lockedIcon", "ui/lock", Theme::kLocked);
        item->playIcon = icon("playIcon", "ui/play", Theme::kAccent);
        auto* ids = row->AddComponent<RowAutomationIds>();
        ids->prefix = "pack_levels/level";
        ids->parts = {"captionText",  "levelNumberText", "starIcon",
                      "completeIcon", "lockedIcon",      "playIcon"};
        // A function and not a number, because the row has no index yet when it is built; reading
        // it at call time gives the item's current one. The captured pointer is to a component of
        // the same row, so it stays valid as long as the row does.
        ids->index = [item] { return item->Index; };
        return row;
    };
}

}  // namespace

// The home screen. Its titles and buttons are fixed when it is built, and it leads on to the
// screen "bundles" and the popup "settings" by id, so those ids have to agree with the builders
// that register them.
void BuildMainScreen(GameObject* screens, SceneContext& context) {
    Tavik::Lintra::MainScreen* screen = nullptr;
    GameObject* object = MakeScreen(screens, "main", context, &screen);

    GameObject* title = Ui::Node(object, "titleText");
    Ui::TopBand(title, 470, 220);
    Ui::AddLabel(title, "Orbelle", 190, Theme::kText, TextAlignment::MiddleCenter, true);
    Ui::Tag(title, "main/titleText");
    GameObject* tagline = Ui::Node(object, "taglineText");
    Ui::TopBand(tagline, 700, 80, 80);
    Ui::AddLabel(tagline, "Join the colours. Fill the board.", 50, Theme::kTextMuted);
    Ui::Tag(tagline, "main/taglineText");

    // A few line colours as a quiet emblem under the title.
    for (int i = 0; i < 5; ++i) {
        GameObject* dot = Ui::Node(object, "emblem" + std::to_string(i), {70, 70});
        // Centres the five dots on the middle one: i - 2 runs from -2 to 2, which gives x = -220,
        // -110, 0, 110 and 220. Another number of dots needs another middle value.
        Ui::Place(dot, {0.5f, 1}, {static_cast<float>((i - 2) * 110), -860}, {70, 70});
        // Reads the first five line colours, so the theme has to keep at least that many.
        Ui::AddImage(dot, "ui/circle", Theme::kLineColors[static_cast<size_t>(i)]);
    }

    auto play = Ui::MakeButton(object, "playButton", {560, 170}, "ui/pill", Theme::kAccent, "PLAY",
                               72, Theme::kBackground, "ui/play", 70);
    // Both buttons are measured from the bottom edge. PLAY covers 620 to 790 and the settings
    // button 400 to 550, so a taller screen adds its space above them, under the emblem.
    Ui::Place(play.object, {0.5f, 0}, {0, 620}, {560, 170});
    Ui::Tag(play.object, "main/playButton");
    // The manager is looked up at each tap and not captured, so this screen can be built before
    // any manager exists. With no manager the tap does nothing.
    play.button->AddClickListener([] {
        if (auto* manager = Tavik::ScreenManager::Instance()) {
            manager->Show("bundles");
        }
    });

    auto settings = Ui::MakeButton(object, "settingsButton", {150, 150}, "ui/circle",
                                   Theme::kPanelRaised, "", 0, Theme::kText, "ui/gear", 84);
    Ui::Place(settings.object, {0.5f, 0}, {0, 400}, {150, 150});
    Ui::Tag(settings.object, "main/settingsButton");
    // Looks up its manager at tap time for the same reason as the play button. The id is the one
    // BuildSettingsPopup registers.
    settings.button->AddClickListener([] {
        if (auto* popups = Tavik::PopupManager::Instance()) {
            popups->Show("settings");
        }
    });
}

// Needs the catalog still in the context, since both the page dots and the row templates come from
// it. It therefore has to run before ConfigureGameManager moves the catalog away; afterwards there
// would be no dots and no bundle would get its template.
void BuildBundlesScreen(GameObject* screens, SceneContext& context) {
    Tavik::Lintra::BundleScreen* screen = nullptr;
    GameObject* object = MakeScreen(screens, "bundles", context, &screen);

    GameObject* header = Ui::Node(object, "header");
    Ui::TopBand(header, kTopBarHeight + 20, 140, 30);
    GameObject* name = Ui::Node(header, "bundleText");
    // Insets of 170 on both sides clear the 130 wide arrow buttons by 40 and keep the name centred
    // on the screen.
    Ui::Fill(name, 170, 0, 170, 0);
    screen->bundleText =
        Ui::AddLabel(name, "", 64, Theme::kText, TextAlignment::MiddleCenter, true);
    Ui::Tag(name, "bundles/bundleText");
    auto left = Ui::MakeButton(header, "leftBundleButton", {130, 130}, "ui/circle",
                               Theme::kPanelRaised, "", 0, Theme::kText, "ui/arrow_left", 64);
    Ui::Place(left.object, {0, 0.5f}, {0, 0}, {130, 130});
    Ui::Tag(left.object, "bundles/leftBundleButton");
    auto right = Ui::MakeButton(header, "rightBundleButton", {130, 130}, "ui/circle",
                                Theme::kPanelRaised, "", 0, Theme::kText, "ui/arrow_right", 64);
    Ui::Place(right.object, {1, 0.5f}, {0, 0}, {130, 130});
    Ui::Tag(right.object, "bundles/rightBundleButton");
    screen->leftBundleButton = left.button;
    screen->rightBundleButton = right.button;
    // Page dots under the bundle's name, one per bundle.
    const float dotStep = 34;
    // Converted to float before the subtraction below, because unsigned arithmetic would wrap
    // round for the dots left of the centre.
    auto bundleCount = static_cast<float>(context.catalog.size());
    for (size_t i = 0; i < context.catalog.size(); ++i) {
        GameObject* dot = Ui::Node(header, "pageDot" + std::to_string(i), {18, 18});
        // Spreads the dots evenly about the header's middle. Three bundles give -34, 0 and 34;
        // four give -51, -17, 17 and 51; a single one sits at 0.
        float x = (static_cast<float>(i) - (bundleCount - 1) / 2) * dotStep;
        Ui::Place(dot, {0.5f, 0}, {x, -6}, {18, 18});
        // Pushed in catalog order, so a dot's index is its bundle's index. Each dot starts in the
        // inactive colour; the screen has to mark the current one.
        screen->pageDots.push_back(Ui::AddImage(dot, "ui/circle", Theme::kPanelRaised));
    }
    screen->pageDotColor = Theme::kPanelRaised;
    screen->currentPageDotColor = Theme::kAccent;

    // The header ends at 190 + 140 = 330 and the dots hang 6 below it, so starting at 350 leaves
    // 14 between the dots and the list.
    ScrollView list = MakeScrollView(object, kTopBarHeight + 180, 0, 36);
    screen->packListContainer = &list.content->Transform();
    screen->packListScrollRect = list.scroll;
    for (auto& bundle : context.catalog) {
        // The template is stored on the bundle and not on the screen, so it goes along when the
        // catalog is moved to the game manager.
        bundle->packListItemTemplate = PackRowTemplate();
    }
}

// One screen serves every pack. The name and the rows are left empty here and depend on the pack
// being shown, so only the label, the container and the row template are wired up.
void BuildLevelListScreen(GameObject* screens, SceneContext& context) {
    Tavik::Lintra::LevelListScreen* screen = nullptr;
    GameObject* object = MakeScreen(screens, "pack_levels", context, &screen);
    GameObject* name = Ui::Node(object, "packNameText");
    Ui::TopBand(name, kTopBarHeight + 20, 120, 60);
    screen->packNameText =
        Ui::AddLabel(name, "", 60, Theme::kText, TextAlignment::MiddleCenter, true);
    Ui::Tag(name, "pack_levels/packNameText");
    // The name's band covers 190 to 310, so the list starts 20 below it and runs to the bottom of
    // the screen.
    ScrollView list = MakeScrollView(object, kTopBarHeight + 160, 0, 24);
    screen->levelListItemTemplate = LevelRowTemplate();
    screen->levelListContainer = &list.content->Transform();
    screen->levelListScrollRect = list.scroll;
}

}  // namespace Orbelle
