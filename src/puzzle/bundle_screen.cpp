// The bundle screen: its two containers and per-bundle pools, page turns with their slide, and
// the pack rows' clicks.
#include "puzzle/bundle_screen.h"

#include <string>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/vertical_layout.h"
#include "framework/screen_manager.h"
#include "framework/ui_animation.h"
#include "puzzle/bundle_info.h"
#include "puzzle/game_event_manager.h"
#include "puzzle/game_manager.h"
#include "puzzle/pack_list_item.h"

namespace Tavik::Lintra {
namespace {

// Shows one bundle of packs at a time, filling two containers in turn with rows from per-bundle
// pools. Initialize has to run first: it makes the second container, the pools and the button
// listeners, and Show then draws the rows. A page turn records the old index, selects the new one,
// fills the hidden container and slides both. The current index picks the pool, the bundle and the
// header state, so it changes before the redraw. A row's click sends its pack to the event bus and
// opens "pack_levels".
void CopyLayout(const Engine::VerticalLayout& from, Engine::VerticalLayout& to) {
    to.paddingLeft = from.paddingLeft;
    to.paddingRight = from.paddingRight;
    to.paddingTop = from.paddingTop;
    to.paddingBottom = from.paddingBottom;
    to.spacing = from.spacing;
    to.childAlignment = from.childAlignment;
    to.childControlWidth = from.childControlWidth;
    to.fitContentHeight = from.fitContentHeight;
}

void LayoutNow(Engine::RectTransform* container) {
    if (auto* layout = container->GetGameObject()->GetComponent<Engine::VerticalLayout>()) {
        layout->LayoutNow();
    }
}

}  // namespace

void BundleScreen::Initialize() {
    // Returning here leaves no pools, so BundleCount stays 0 and page turns and UpdateUI do
    // nothing afterwards.
    if (!packListContainer) {
        Engine::Log::Error("[BundleScreen] No pack list container is set.");
        return;
    }
    CopyPackListContainer();
    GameManager* manager = GameManager::Instance();
    if (manager) {
        for (const auto& bundle : manager->BundleInfos()) {
            // Pools are pushed in catalogue order because the bundle index also indexes
            // packListPools. Each starts under packListContainer, though FillContainer later asks
            // for rows under whichever container is the target.
            packListPools.push_back(std::make_unique<Tavik::ObjectPool>(
                *GetScene(), bundle->packListItemTemplate, 1, packListContainer->GetGameObject(),
                Tavik::ObjectPool::PoolBehaviour::ActiveState));
        }
    }
    // The listeners hold a weak reference, so a click that arrives after the screen is gone finds
    // Live() null and does nothing.
    Engine::Weak<BundleScreen> self(this);
    if (leftBundleButton) {
        leftBundleButton->AddClickListener([self] {
            if (BundleScreen* screen = self.Live()) {
                screen->OnLeftButtonClicked();
            }
        });
    }
    if (rightBundleButton) {
        rightBundleButton->AddClickListener([self] {
            if (BundleScreen* screen = self.Live()) {
                screen->OnRightButtonClicked();
            }
        });
    }
    previousBundleIndex = -1;
    if (BundleCount() > 0) {
        // activePackListContainer is still null here, so a BundleSelected listener that called
        // UpdateUI would return early; the first rows come from Show.
        SetBundleIndex(0);
    } else {
        Engine::Log::Warning("[BundleScreen] The catalogue has no bundle to show.");
        UpdateBundleHeader(nullptr, false);
    }
    activePackListContainer = packListContainer;
}

void BundleScreen::CopyPackListContainer() {
    Engine::GameObject* original = packListContainer->GetGameObject();
    Engine::GameObject* parent = original->Parent();
    auto copy = Engine::GameObject::Create(original->Name() + "_clone");
    Engine::RectTransform& from = original->Transform();
    Engine::RectTransform& to = copy->Transform();
    to.anchorMin = from.anchorMin;
    to.anchorMax = from.anchorMax;
    to.pivot = from.pivot;
    to.anchoredPosition = from.anchoredPosition;
    to.sizeDelta = from.sizeDelta;
    to.localScale = from.localScale;
    to.localRotation = from.localRotation;
    if (auto* layout = original->GetComponent<Engine::VerticalLayout>()) {
        CopyLayout(*layout, *copy->AddComponent<Engine::VerticalLayout>());
    }
    // A container without a parent gets its copy placed in the scene directly. The copy is moved
    // from in both cases, so the code goes on with the returned pointer.
    Engine::GameObject* added =
        parent ? parent->AddChild(std::move(copy)) : GetScene()->Instantiate(std::move(copy));
    added->SetSiblingIndex(original->SiblingIndex() + 1);
    packListContainerClone = &added->Transform();
}

Engine::RectTransform* BundleScreen::NonActivePackListContainer() const {
    return activePackListContainer == packListContainerClone ? packListContainer
                                                             : packListContainerClone;
}

void BundleScreen::Show(bool back, bool immediate) {
    Tavik::Screen::Show(back, immediate);
    UpdateUI(false);
}

void BundleScreen::OnLeftButtonClicked() {
    PageTo(currentBundleIndex - 1);
}
void BundleScreen::OnRightButtonClicked() {
    PageTo(currentBundleIndex + 1);
}

void BundleScreen::PageTo(int index) {
    // A click during the slide would start a third container position mid-way.
    if (isAnimatingContainers || index < 0 || index >= BundleCount()) {
        return;
    }
    // Saved before SetBundleIndex overwrites the current index, as SlideContainers compares the
    // two to choose the direction.
    previousBundleIndex = currentBundleIndex;
    SetBundleIndex(index);
    UpdateUI(true);
}

void BundleScreen::SetBundleIndex(int index) {
    if (index < 0 || index >= BundleCount()) {
        Engine::Log::Error("[BundleScreen] No bundle at index " + std::to_string(index));
        return;
    }
    // Assigned before the event goes out, because CurrentBundle reads this index to find the
    // bundle to send.
    currentBundleIndex = index;
    if (GameEventManager* bus = GameEventManager::Instance()) {
        bus->SendEvent(GameEventManager::EventId_BundleSelected, Tavik::EventData{CurrentBundle()});
    }
}

void BundleScreen::UpdateUI(bool animate) {
    BundleInfo* bundle = CurrentBundle();
    if (!bundle || !activePackListContainer) {
        return;
    }
    // Frees this bundle's own rows for FillContainer, wherever they were shown. On a page turn the
    // previous bundle's pool is left alone, so its rows stay in the outgoing container while it
    // slides away.
    packListPools[static_cast<size_t>(currentBundleIndex)]->ReturnAllObjectsToPool();
    Engine::RectTransform* target =
        animate ? NonActivePackListContainer() : activePackListContainer;
    ReturnRowsLeftIn(target);
    UpdateBundleHeader(bundle, animate);
    FillContainer(target, *bundle);
    if (packListScrollRect) {
        // Stopping first keeps leftover scroll speed from carrying over to the new content.
        packListScrollRect->StopMovement();
        packListScrollRect->content = target;
    }
    target->anchoredPosition.y = 0;
    if (animate) {
        SlideContainers(activePackListContainer, target);
    }
    // Switched last, since NonActivePackListContainer and the slide above both need the outgoing
    // container as the active one.
    activePackListContainer = target;
}

// Collects first and returns afterwards, so the index walk stays valid even if returning a row
// changes the child list. Rows already in their pool are skipped.
void BundleScreen::ReturnRowsLeftIn(Engine::RectTransform* container) {
    // Rows of a bundle shown two turns ago; the current bundle's were returned already.
    std::vector<Engine::GameObject*> leftOver;
    Engine::GameObject* holder = container->GetGameObject();
    for (size_t i = 0; i < holder->ChildCount(); ++i) {
        auto* pooled = holder->GetChild(i)->GetComponent<Tavik::PoolObject>();
        if (pooled && !pooled->isInPool) {
            leftOver.push_back(holder->GetChild(i));
        }
    }
    for (Engine::GameObject* row : leftOver) {
        Tavik::ObjectPool::ReturnObjectToPool(row);
    }
}

// The pool is picked by currentBundleIndex, not by bundleInfo, so the caller must pass the current
// bundle. A bundle without packs yields an empty list.
void BundleScreen::FillContainer(Engine::RectTransform* container, BundleInfo& bundleInfo) {
    Tavik::ObjectPool& pool = *packListPools[static_cast<size_t>(currentBundleIndex)];
    Engine::Weak<BundleScreen> self(this);
    for (const auto& pack : bundleInfo.packInfos) {
        auto* row = pool.GetObject<PackListItem>(container->GetGameObject());
        if (!row) {
            Engine::Log::Error("[BundleScreen] The pack row template of bundle " +
                               bundleInfo.bundleName + " has no PackListItem.");
            return;
        }
        // A row already under this container keeps its place; the list must follow pack order.
        row->GetGameObject()->SetAsLastSibling();
        row->Setup(pack.get());
        // Stored as a PackInfo pointer, the exact type that OnPackItemSelected asks any_cast for;
        // another type would make the click do nothing.
        row->Data = pack.get();
        row->OnListItemClicked = [self](int index, const std::any& data) {
            if (BundleScreen* screen = self.Live()) {
                screen->OnPackItemSelected(index, data);
            }
        };
    }
    LayoutNow(container);
}

// Moves both containers one screen width the same way. With a width of 800, going from bundle 1 to
// 2 sends the outgoing from 0 to -800 and the incoming from 800 to 0; going from 2 to 1 flips the
// signs.
void BundleScreen::SlideContainers(Engine::RectTransform* outgoing,
                                   Engine::RectTransform* incoming) {
    float w = RectT()->GetRect().width;
    bool turningLeft = previousBundleIndex > currentBundleIndex;
    if (packListScrollRect) {
        packListScrollRect->SetEnabled(false);
    }
    isAnimatingContainers = true;
    UIAnimation* out = UIAnimation::PositionX(outgoing, 0, turningLeft ? w : -w, kPageTurnDuration);
    UIAnimation* in = UIAnimation::PositionX(incoming, turningLeft ? -w : w, 0, kPageTurnDuration);
    for (UIAnimation* slide : {out, in}) {
        slide->style = UIAnimation::Style::EaseOut;
        slide->startOnFirstFrame = true;
        slide->OnAnimationFinished.Clear();
    }
    // One handler is enough, as both slides share a duration. It lifts the block on PageTo and
    // gives scrolling back.
    in->OnAnimationFinished.Add(this, [this](Engine::GameObject*) {
        if (packListScrollRect) {
            packListScrollRect->SetEnabled(true);
        }
        isAnimatingContainers = false;
    });
    out->Play();
    in->Play();
}

// A null bundle turns both buttons off and leaves the text as it is. With three bundles, index 0
// enables just the right button and index 2 just the left, as 2 < 2 is false.
void BundleScreen::UpdateBundleHeader(BundleInfo* bundleInfo, bool animate) {
    if (leftBundleButton) {
        leftBundleButton->interactable = bundleInfo && currentBundleIndex > 0;
    }
    if (rightBundleButton) {
        rightBundleButton->interactable = bundleInfo && currentBundleIndex < BundleCount() - 1;
    }
    for (size_t i = 0; i < pageDots.size(); ++i) {
        if (pageDots[i]) {
            bool current = static_cast<int>(i) == currentBundleIndex;
            pageDots[i]->color = current ? currentPageDotColor : pageDotColor;
        }
    }
    if (!bundleInfo || !bundleText) {
        return;
    }
    if (animate) {
        UIAnimation::SwapText(bundleText, bundleInfo->bundleName, kPageTurnDuration);
    } else {
        bundleText->text = bundleInfo->bundleName;
    }
}

void BundleScreen::OnPackItemSelected(int /*index*/, const std::any& data) {
    // The pointer form of any_cast gives null on empty or differently typed data instead of
    // throwing, so such a click ends at the check below.
    PackInfo* const* chosen = std::any_cast<PackInfo*>(&data);
    GameManager* manager = GameManager::Instance();
    if (!chosen || !*chosen || !manager || manager->IsPackLocked(**chosen)) {
        return;
    }
    if (GameEventManager* bus = GameEventManager::Instance()) {
        bus->SendEvent(GameEventManager::EventId_PackSelected, Tavik::EventData{*chosen});
    }
    if (ScreenManager* screens = ScreenManager::Instance()) {
        screens->Show("pack_levels");
    }
}

int BundleScreen::BundleCount() const {
    // Pools are made once, one per bundle: their count is the catalogue the screen knows.
    return static_cast<int>(packListPools.size());
}

BundleInfo* BundleScreen::CurrentBundle() const {
    GameManager* manager = GameManager::Instance();
    // Checked against both the pools and the manager's present list, since the pools were counted
    // once at Initialize and the two sizes could differ.
    if (!manager || currentBundleIndex < 0 || currentBundleIndex >= BundleCount() ||
        currentBundleIndex >= static_cast<int>(manager->BundleInfos().size())) {
        return nullptr;
    }
    return manager->BundleInfos()[static_cast<size_t>(currentBundleIndex)].get();
}

}  // namespace Tavik::Lintra
