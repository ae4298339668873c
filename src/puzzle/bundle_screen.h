// The bundle screen "bundles": one bundle at a time, its packs as a vertical list of pooled rows,
// paged left and right between bundles with a slide of two alternating containers.
//
// The scene provides: `bundleText`, the two page buttons, `packListContainer` (the scroll content
// with a VerticalLayout, anchored at the viewport's top, x 0 when shown) and `packListScrollRect`,
// plus the screen's `id` and transitions; each bundle's `packListItemTemplate` builds a row with a
// PackListItem and a Button. The screen binds the two buttons itself at Initialize (the scene must
// not add the same listeners).
//
// Decisions:
//  - The second container is a copy of `packListContainer`'s rectangle and vertical layout,
//    added beside it; other components are not copied.
//  - A container that receives a bundle first gives back to their pools every row still in it
//    from another bundle (with three or more bundles, two turns in one direction bring back a
//    container holding the rows of the bundle shown two turns earlier).
//  - With no bundle at all both buttons are off and the list stays empty (logged once).
#pragma once

#include <any>
#include <memory>
#include <vector>

#include "engine/math_types.h"
#include "framework/object_pool.h"
#include "framework/screen.h"

namespace Engine {
class Button;
class Image;
class RectTransform;
class ScrollRect;
class Text;
}  // namespace Engine

namespace Tavik::Lintra {

class BundleInfo;

class BundleScreen : public Tavik::Screen {
  public:
    // Seconds of the page-turn slide and of the header's text swap.
    static constexpr float kPageTurnDuration = 0.5f;

    Engine::Text* bundleText = nullptr;
    Engine::Button* leftBundleButton = nullptr;
    Engine::Button* rightBundleButton = nullptr;
    Engine::RectTransform* packListContainer = nullptr;
    Engine::ScrollRect* packListScrollRect = nullptr;
    // Optional page dots, one per bundle in order: the current bundle's takes
    // `currentPageDotColor`, the others `pageDotColor`.
    std::vector<Engine::Image*> pageDots;
    Engine::Color pageDotColor = Engine::Color::White();
    Engine::Color currentPageDotColor = Engine::Color::White();

    // Builds the second container and one pool per bundle, and announces bundle 0. Called once
    // by the screen manager, before the first frame's updates.
    void Initialize() override;
    // The screen's transition, then the current bundle's rows rebuilt without animation.
    void Show(bool back, bool immediate) override;
    // Page turns; ignored during a slide or when no such bundle exists.
    void OnLeftButtonClicked();
    void OnRightButtonClicked();
    // Makes `index` current and sends "BundleSelected" with that bundle.
    void SetBundleIndex(int index);
    // Rebuilds the current bundle's rows; with `animate`, in the other container with a slide.
    void UpdateUI(bool animate);
    // The page buttons' states and the bundle's name (swapped in when animating).
    void UpdateBundleHeader(BundleInfo* bundleInfo, bool animate);
    // A row's click: opens "pack_levels" for an open pack (`data` holds its PackInfo*).
    void OnPackItemSelected(int index, const std::any& data);

    int PreviousBundleIndex() const { return previousBundleIndex; }
    int CurrentBundleIndex() const { return currentBundleIndex; }
    bool IsAnimatingContainers() const { return isAnimatingContainers; }
    // The container now showing the current bundle; the other one.
    Engine::RectTransform* ActivePackListContainer() const { return activePackListContainer; }
    Engine::RectTransform* NonActivePackListContainer() const;
    Engine::RectTransform* PackListContainerClone() const { return packListContainerClone; }
    // One pool per bundle, in catalogue order.
    const std::vector<std::unique_ptr<Tavik::ObjectPool>>& PackListPools() const {
        return packListPools;
    }

  private:
    void CopyPackListContainer();
    void PageTo(int index);
    void ReturnRowsLeftIn(Engine::RectTransform* container);
    void FillContainer(Engine::RectTransform* container, BundleInfo& bundleInfo);
    void SlideContainers(Engine::RectTransform* outgoing, Engine::RectTransform* incoming);
    int BundleCount() const;
    BundleInfo* CurrentBundle() const;

    std::vector<std::unique_ptr<Tavik::ObjectPool>> packListPools;
    int previousBundleIndex = -1;
    int currentBundleIndex = 0;
    bool isAnimatingContainers = false;
    Engine::RectTransform* packListContainerClone = nullptr;
    Engine::RectTransform* activePackListContainer = nullptr;
};

}  // namespace Tavik::Lintra
