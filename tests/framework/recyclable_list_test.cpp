// The recyclable list: the visible window and its invariant through slow scrolls and flings,
// recycling through the pool, data changes, empty lists, Refresh and clicks.
#include <gtest/gtest.h>

#include <numeric>

#include "common/test_world.h"
#include "common/ui_test_scene.h"
#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/vertical_layout.h"
#include "framework/recyclable_list_handler.h"

namespace Tavik::Testing {
namespace {

// Tests a list that keeps one placeholder for each entry but puts real rows only in those on
// screen. Scrolling moves the window between a top and a bottom index, and rows that leave it go
// back to a pool and are bound again elsewhere. The row type counts its callbacks and remembers
// the value it shows. After most movements one shared check compares each placeholder with the
// window.
class NumberRow : public RecyclableListItem<int> {
  public:
    int initialized = 0;
    int setups = 0;
    int removed = 0;
    // Not a valid entry, so a row that was never bound cannot pass for the one showing 0.
    int shown = -1;
    void Initialize(const int&) override { ++initialized; }
    void Setup(const int& value) override {
        ++setups;
        shown = value;
    }
    void Removed() override { ++removed; }
};

constexpr float kRowHeight = 100;
constexpr float kViewportHeight = 1000;

Engine::Template RowTemplate() {
    return [] {
        auto row = Engine::GameObject::Create("row");
        row->Transform().sizeDelta = {800, kRowHeight};
        row->AddComponent<Engine::Image>();
        row->AddComponent<Engine::Button>();
        row->AddComponent<NumberRow>();
        return row;
    };
}

// Each value equals its index, which lets the invariant check compare a row's shown value with its
// position.
std::vector<int> Numbers(int count) {
    std::vector<int> values(static_cast<size_t>(count));
    std::iota(values.begin(), values.end(), 0);
    return values;
}

class RecyclableListTest : public ::testing::Test {
  protected:
    RecyclableListTest() : ui(world.scene()) {
        Engine::GameObject* view = ui.Element("scroll_view", {0, 0}, {800, kViewportHeight});
        view->AddComponent<Engine::RectMask>();
        scroll = view->AddComponent<Engine::ScrollRect>();
        Engine::GameObject* content = view->CreateChild("content");
        // Anchored and pivoted at the top, so anchoredPosition.y is the distance scrolled down
        // from the first row.
        content->Transform().anchorMin = {0, 1};
        content->Transform().anchorMax = {1, 1};
        content->Transform().pivot = {0.5f, 1};
        content->Transform().sizeDelta = {0, 0};
        content->AddComponent<Engine::VerticalLayout>();
        scroll->content = &content->Transform();
    }
    void Build(int count) {
        list = std::make_unique<RecyclableListHandler<int>>(Numbers(count), RowTemplate(),
                                                            scroll->content, scroll);
        list->Setup();
    }
    // Every placeholder in the window holds one row bound to its entry and is on screen; every
    // other holds none.
    void ExpectInvariant() {
        const auto& placeholders = list->Placeholders();
        float s = scroll->content->anchoredPosition.y;
        for (int i = 0; i < static_cast<int>(list->DataObjects().size()); ++i) {
            // Both ends are included. An empty window has its bottom one below its top, so no
            // index qualifies.
            bool inWindow = i >= list->TopItemIndex() && i <= list->BottomItemIndex();
            Engine::GameObject* holder = placeholders[static_cast<size_t>(i)]->GetGameObject();
            ASSERT_EQ(holder->ChildCount(), inWindow ? 1u : 0u)
                << "placeholder " << i << " at scroll " << s;
            if (inWindow) {
                // The position is that of the placeholder's centre and is negative downwards: row
                // 3 is centred at -350, so its top edge is at 300.
                float top =
                    -placeholders[static_cast<size_t>(i)]->anchoredPosition.y - kRowHeight / 2;
                // Strict on both sides: a row that merely touches an edge of the viewport does not
                // belong in the window.
                ASSERT_LT(top, s + kViewportHeight);
                ASSERT_GT(top + kRowHeight, s);
                // The cast holds because the row template puts a NumberRow on each row.
                auto* row = static_cast<NumberRow*>(list->ItemAt(i));
                ASSERT_EQ(row->Index, i);
                ASSERT_EQ(row->shown, i);
            }
        }
    }
    // The true argument takes in inactive objects too, so rows resting in the pool are counted.
    size_t CountRows() const {
        std::vector<NumberRow*> rows;
        scroll->content->GetGameObject()->GetComponentsInChildren<NumberRow>(rows, true);
        return rows.size();
    }

    ::Testing::TestWorld world;
    ::Testing::UiScene ui;
    Engine::ScrollRect* scroll = nullptr;
    // Declared last and so destroyed first, while the scroll view it listens to still exists.
    std::unique_ptr<RecyclableListHandler<int>> list;
};

TEST_F(RecyclableListTest, SetupFillsTheViewportOnly) {
    Build(10'000);
    EXPECT_EQ(list->TopItemIndex(), 0);
    // Ten rows of 100 fill the viewport exactly; row 10 begins at its lower edge and gets no row
    // object.
    EXPECT_EQ(list->BottomItemIndex(), 9);
    EXPECT_EQ(CountRows(), 10u);
    ExpectInvariant();
    // The content has its full height from the start, a million units, although ten rows exist.
    EXPECT_FLOAT_EQ(scroll->content->GetRect().height, 10'000 * kRowHeight);
}

TEST_F(RecyclableListTest, SlowScrollsOnlyTouchTheEdges) {
    Build(10'000);
    for (int step = 0; step < 400; ++step) {
        // 37 does not divide 100, so the edges fall at many different offsets within a row; the 53
        // below does the same going up.
        scroll->ScrollBy({0, 37});
        ExpectInvariant();
    }
    for (int step = 0; step < 150; ++step) {
        scroll->ScrollBy({0, -53});
        ExpectInvariant();
    }
    // Never more rows than fit the viewport plus the two partly shown edges.
    EXPECT_LE(CountRows(), 11u);
}

TEST_F(RecyclableListTest, FlingAcrossTheListFindsTheNewWindow) {
    Build(10'000);
    // Jumps far enough that the old and new windows share no row. 999,000 is the very end, and
    // 750,050 cuts the rows at both edges, which needs eleven.
    for (float target : {500'000.0f, 999'000.0f, 123'456.0f, 0.0f, 750'050.0f}) {
        scroll->SetContentPosition({0, target});
        ExpectInvariant();
        EXPECT_EQ(list->TopItemIndex(), static_cast<int>(target / kRowHeight)) << target;
    }
    EXPECT_LE(CountRows(), 11u);
}

TEST_F(RecyclableListTest, FlingByInertiaKeepsTheInvariant) {
    Build(10'000);
    ui.Down({0, -300});
    for (int i = 1; i <= 5; ++i) {
        // Five moves of 120 drag the content by 600 units, one frame apart, so that the release
        // has a speed.
        ui.Move({0, -300.0f + 120 * i});
        world.Frames(1);
    }
    ui.Up({0, 300});
    for (int i = 0; i < 120; ++i) {
        world.Frames(1);
        ExpectInvariant();
    }
    // More than the drag itself covered, so inertia did carry the list on while the invariant was
    // being checked.
    EXPECT_GT(scroll->content->anchoredPosition.y, 600);
}

TEST_F(RecyclableListTest, ShorterDataDeactivatesSurplusPlaceholdersAndScrollsToTop) {
    Build(50);
    scroll->SetContentPosition({0, 2000});
    // The old window, starting at entry 20, does not exist in the new data, so the list must go
    // back to the top before filling.
    list->UpdateDataObjects(Numbers(5));
    EXPECT_EQ(scroll->content->anchoredPosition.y, 0);
    EXPECT_EQ(list->BottomItemIndex(), 4);
    // The placeholders of the longer list are kept; those past the fifth are merely switched off.
    for (size_t i = 0; i < list->Placeholders().size(); ++i) {
        EXPECT_EQ(list->Placeholders()[i]->GetGameObject()->ActiveSelf(), i < 5) << i;
    }
    ExpectInvariant();
}

TEST_F(RecyclableListTest, EmptyListHasAnEmptyWindow) {
    Build(0);
    // The top stays at 0, so a bottom of -1 marks the empty window.
    EXPECT_EQ(list->BottomItemIndex(), -1);
    scroll->SetContentPosition({0, 100});
    // Called directly, since a list without entries must survive a scroll event as well as a
    // Refresh.
    list->OnListScrolled({0, 0});
    list->Refresh();
    list->UpdateDataObjects(Numbers(3));
    EXPECT_EQ(list->BottomItemIndex(), 2);
    list->UpdateDataObjects({});
    EXPECT_EQ(list->BottomItemIndex(), -1);
    list->OnListScrolled({0, 0});
    EXPECT_EQ(CountRows(), 3u);  // pooled, never destroyed
}

TEST_F(RecyclableListTest, AViewportWithoutHeightAtSetupFillsAtTheNextScroll) {
    // With no height nothing can be on screen, so Setup has to leave the window empty and recover
    // later.
    scroll->Viewport().sizeDelta.y = 0;
    Build(1000);
    EXPECT_EQ(list->BottomItemIndex(), list->TopItemIndex() - 1);
    EXPECT_EQ(CountRows(), 0u);
    scroll->Viewport().sizeDelta.y = kViewportHeight;
    scroll->SetContentPosition({0, 1250});
    // 1250 falls in the middle of row 12, which is still partly visible.
    EXPECT_EQ(list->TopItemIndex(), 12);
    ExpectInvariant();
    scroll->ScrollBy({0, -1250});
    EXPECT_EQ(list->TopItemIndex(), 0);
    ExpectInvariant();
}

TEST_F(RecyclableListTest, ARowTemplateWithoutAListItemLogsAndLeavesThePlaceholdersEmpty) {
    Engine::CapturingLog log;
    Engine::Template plain = [] {
        auto row = Engine::GameObject::Create("row");
        row->Transform().sizeDelta = {800, kRowHeight};
        return row;
    };
    list =
        std::make_unique<RecyclableListHandler<int>>(Numbers(20), plain, scroll->content, scroll);
    // The rows have a size but no list item component, so Setup can bind none of them and says so
    // for entry 0.
    list->Setup();
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error,
                             "[RecyclableListHandler] The row template gives no "
                             "RecyclableListItem; entry 0 stays empty."));
    for (const Engine::RectTransform* placeholder : list->Placeholders()) {
        EXPECT_EQ(placeholder->GetGameObject()->ChildCount(), 0u);
    }
    // Scrolling afterwards must not follow the rows that were never made.
    scroll->ScrollBy({0, 300});
}

TEST_F(RecyclableListTest, TheHandlerUnsubscribesFromAScrollViewBeingRemoved) {
    Build(100);
    ASSERT_EQ(scroll->ValueChangedListenerCount(), 1u);
    // The scroll view is still reachable until the frame runs, so the handler goes away while it
    // is waiting to be removed.
    Engine::Scene::Destroy(scroll);
    list.reset();
    EXPECT_EQ(scroll->ValueChangedListenerCount(), 0u);
    scroll->ScrollBy({0, 300});  // would call into the destroyed handler
    world.Frames(1);
}

TEST_F(RecyclableListTest, RowsAreClonedOnceAndRecycled) {
    Build(100);
    int created = 0;
    // Attached after Setup, so the rows cloned for the first window are not counted.
    list->OnListItemCreated = [&](RecyclableListItem<int>*) { ++created; };
    // 5000 is a whole number of rows, so the new window again needs exactly ten and the pool can
    // supply them all.
    scroll->SetContentPosition({0, 5000});
    scroll->SetContentPosition({0, 0});
    EXPECT_EQ(created, 0);
    std::vector<NumberRow*> rows;
    scroll->content->GetGameObject()->GetComponentsInChildren<NumberRow>(rows, true);
    for (NumberRow* row : rows) {
        EXPECT_EQ(row->initialized, 1);
        // Once for leaving the first window and once for leaving the second.
        EXPECT_EQ(row->removed, 2);
    }
}

TEST_F(RecyclableListTest, RefreshRebindsTheVisibleRows) {
    Build(30);
    auto* row = static_cast<NumberRow*>(list->ItemAt(3));
    int before = row->setups;
    list->Refresh();
    EXPECT_EQ(row->setups, before + 1);
    // Entry 20 lies outside the window of 0 to 9, so no row is bound to it.
    EXPECT_EQ(list->ItemAt(20), nullptr);
}

TEST_F(RecyclableListTest, ClickReportsTheEntryOrWarnsWithoutAListener) {
    Build(30);
    world.Frames(1);
    Engine::CapturingLog log;
    // Clicks the button directly while no listener is set, which must warn rather than call an
    // empty function.
    list->ItemAt(2)->UIButton()->Click();
    EXPECT_TRUE(
        log.Contains(Engine::LogLevel::Warning,
                     "[ClickableListItem] OnListItemClicked has not been set on object row"));

    std::vector<int> clicked;
    list->OnListItemClicked = [&](const int& value) { clicked.push_back(value); };
    list->UpdateDataObjects(Numbers(30));
    world.Frames(1);
    // Row 2 sits 250 units below the viewport's top: the third row.
    ui.Tap({0, kViewportHeight / 2 - 250});
    // Exactly one report, carrying the entry's value.
    EXPECT_EQ(clicked, std::vector<int>{2});
}

}  // namespace
}  // namespace Tavik::Testing
