// A long vertical list that keeps rows only where the viewport shows them, recycling pooled rows
// through cheap per-entry placeholders.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <vector>

#include "engine/format.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/rect_transform.h"
#include "engine/scene.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/vertical_layout.h"
#include "engine/weak.h"
#include "framework/object_pool.h"
#include "framework/recyclable_list_item.h"

namespace Tavik {

// Every entry gets an empty placeholder that the content's vertical layout positions; a pooled
// row is put into a placeholder while it overlaps the viewport and returned to the pool when it
// scrolls out.
//
// Invariant after every update: placeholders topItemIndex … bottomItemIndex each hold one row and
// are visible, every other placeholder holds none. An empty list has the empty window
// (bottomItemIndex −1), and so has a reset while the first placeholder is out of view (a viewport
// without height yet); the next scroll then finds the window. The cost of a scroll event grows
// with the rows crossing the viewport's edges, not with the list's length; layout runs once per
// Setup / Reset.
template <typename T>
class RecyclableListHandler {
  public:
    // `listItemTemplate` builds a row whose root carries a RecyclableListItem<T>; `listContainer`
    // is the scroll content (with a VerticalLayout) and must already be in a scene.
    RecyclableListHandler(std::vector<T> data, Engine::Template listItemTemplate,
                          Engine::RectTransform* container, Engine::ScrollRect* scrollRect)
        : dataObjects(std::move(data)),
          listContainer(container),
          listScrollRect(scrollRect),
          itemSize(MeasureTemplate(listItemTemplate)) {
        Engine::GameObject* content = listContainer->GetGameObject();
        Engine::GameObject* poolContainer =
            ObjectPool::CreatePoolContainer(content, "pool_container");
        listItemPool =
            std::make_unique<ObjectPool>(*content->GetScene(), std::move(listItemTemplate), 0,
                                         poolContainer, ObjectPool::PoolBehaviour::ActiveState);
    }
    ~RecyclableListHandler() {
        // Get, not Live: a scroll view whose removal is pending still holds (and would call) the
        // listener until it is gone.
        if (Engine::ScrollRect* scroll = listScrollRect.Get(); scroll && scrollListenerId) {
            scroll->RemoveValueChangedListener(scrollListenerId);
        }
    }
    RecyclableListHandler(const RecyclableListHandler&) = delete;
    RecyclableListHandler& operator=(const RecyclableListHandler&) = delete;

    // Called once per newly cloned row, before its Initialize.
    std::function<void(RecyclableListItem<T>*)> OnListItemCreated;
    // Called with the entry of a clicked row; rows report clicks only when this is set.
    std::function<void(const T&)> OnListItemClicked;

    // The template row's size delta: every placeholder's size.
    Engine::Vector2 ListItemSize() const { return itemSize; }
    int TopItemIndex() const { return topItemIndex; }
    int BottomItemIndex() const { return bottomItemIndex; }
    const std::vector<T>& DataObjects() const { return dataObjects; }
    const std::vector<Engine::RectTransform*>& Placeholders() const { return listItemPlaceholders; }
    // The row bound to entry `index`, or null when it is outside the window.
    RecyclableListItem<T>* ItemAt(int index) const {
        if (index < 0 || index >= static_cast<int>(listItemPlaceholders.size())) {
            return nullptr;
        }
        Engine::GameObject* placeholder =
            listItemPlaceholders[static_cast<size_t>(index)]->GetGameObject();
        return placeholder->ChildCount() == 1
                   ? placeholder->GetChild(0)->GetComponent<RecyclableListItem<T>>()
                   : nullptr;
    }

    // Subscribes to scrolling, builds the placeholders, lays them out and fills the top.
    void Setup() {
        if (Engine::ScrollRect* scroll = listScrollRect.Live(); scroll && !scrollListenerId) {
            scrollListenerId =
                scroll->AddValueChangedListener([this](Engine::Vector2 p) { OnListScrolled(p); });
        }
        SyncPlaceholdersObjects();
        LayoutContainer();
        Reset();
    }
    // Switches to another data list and scrolls to the top.
    void UpdateDataObjects(std::vector<T> newDataObjects) {
        dataObjects = std::move(newDataObjects);
        SyncPlaceholdersObjects();
        Reset();
    }
    // Scrolls to the top and rebuilds the window.
    void Reset() {
        if (Engine::ScrollRect* scroll = listScrollRect.Live()) {
            scroll->StopMovement();
        }
        listContainer->anchoredPosition = {0, 0};
        for (Engine::RectTransform* placeholder : listItemPlaceholders) {
            RemoveListItem(placeholder);
        }
        LayoutContainer();
        UpdateList(true);
    }
    // Re-binds the visible rows to their entries (after the entries changed in place).
    void Refresh() {
        for (int i = topItemIndex; i <= bottomItemIndex; ++i) {
            if (RecyclableListItem<T>* row = ItemAt(i)) {
                row->Setup(dataObjects[static_cast<size_t>(i)]);
            }
        }
    }
    void OnListScrolled(Engine::Vector2 /*position*/) { UpdateList(false); }

  private:
    static Engine::Vector2 MeasureTemplate(const Engine::Template& makeRow) {
        // A detached build: its components never awake, and it is freed at once.
        std::unique_ptr<Engine::GameObject> probe = makeRow();
        return probe ? probe->Transform().sizeDelta : Engine::Vector2{};
    }

    int Count() const { return static_cast<int>(dataObjects.size()); }

    void LayoutContainer() {
        if (auto* layout =
                listContainer->GetGameObject()->template GetComponent<Engine::VerticalLayout>()) {
            layout->LayoutNow();
        }
    }

    void SyncPlaceholdersObjects() {
        size_t count = dataObjects.size();
        for (size_t i = 0; i < std::min(count, listItemPlaceholders.size()); ++i) {
            listItemPlaceholders[i]->GetGameObject()->SetActive(true);
        }
        while (listItemPlaceholders.size() < count) {
            Engine::GameObject* placeholder =
                listContainer->GetGameObject()->CreateChild("list_item");
            placeholder->Transform().sizeDelta = itemSize;
            listItemPlaceholders.push_back(&placeholder->Transform());
        }
        // Inactive placeholders take no room in the layout.
        for (size_t i = count; i < listItemPlaceholders.size(); ++i) {
            listItemPlaceholders[i]->GetGameObject()->SetActive(false);
        }
    }

    bool IsVisible(int index) const {
        const Engine::RectTransform* placeholder = listItemPlaceholders[static_cast<size_t>(index)];
        float y = placeholder->anchoredPosition.y;
        float h = placeholder->sizeDelta.y;
        float s = listContainer->anchoredPosition.y;
        Engine::ScrollRect* scroll = listScrollRect.Live();
        float v = scroll ? scroll->Viewport().GetRect().height : 0;
        // The bottom edge below the viewport's top and the top edge above its bottom.
        return s < h / 2 - y && -h / 2 - y < s + v;
    }

    void UpdateList(bool reset) {
        if (dataObjects.empty()) {
            topItemIndex = 0;
            bottomItemIndex = -1;
            return;
        }
        if (reset) {
            topItemIndex = 0;
            // A first placeholder out of view (a viewport without height yet) gives the empty
            // window, which the next scroll's search fills from wherever the view then is.
            bottomItemIndex = IsVisible(0) ? FillList(0, 1) : -1;
            return;
        }
        RecycleList();
        topItemIndex = FillList(topItemIndex, -1);
        bottomItemIndex = FillList(bottomItemIndex, 1);
    }

    int FillList(int start, int step) {
        int last = start;
        for (int i = start; i >= 0 && i < Count() && IsVisible(i); i += step) {
            last = i;
            if (listItemPlaceholders[static_cast<size_t>(i)]->GetGameObject()->ChildCount() == 0) {
                AddListItem(i, listItemPlaceholders[static_cast<size_t>(i)]);
            }
        }
        return last;
    }

    void AddListItem(int index, Engine::RectTransform* placeholder) {
        bool instantiated = false;
        Engine::GameObject* rowObject =
            listItemPool->GetObject(placeholder->GetGameObject(), instantiated);
        auto* row = rowObject ? rowObject->template GetComponent<RecyclableListItem<T>>() : nullptr;
        if (!row) {
            Engine::Log::Error(Engine::Format(
                "[RecyclableListHandler] The row template gives no RecyclableListItem; entry {0} "
                "stays empty.",
                index));
            if (rowObject) {
                ObjectPool::ReturnObjectToPool(rowObject);
            }
            return;
        }
        const T& data = dataObjects[static_cast<size_t>(index)];
        row->Index = index;
        if (OnListItemClicked) {
            row->Data = data;
            std::weak_ptr<int> handlerAlive = alive;
            row->OnListItemClicked = [this, handlerAlive](int clickedIndex,
                                                          const std::any& clickedData) {
                if (!handlerAlive.expired()) {
                    OnItemClicked(clickedIndex, clickedData);
                }
            };
        }
        if (instantiated) {
            if (OnListItemCreated) {
                OnListItemCreated(row);
            }
            row->Initialize(data);
        }
        row->Setup(data);
    }

    void RemoveListItem(Engine::RectTransform* placeholder) {
        Engine::GameObject* holder = placeholder->GetGameObject();
        if (holder->ChildCount() != 1) {
            return;
        }
        Engine::GameObject* rowObject = holder->GetChild(0);
        auto* row = rowObject->template GetComponent<RecyclableListItem<T>>();
        ObjectPool::ReturnObjectToPool(rowObject);
        if (row) {
            row->Removed();
        }
    }

    bool HoldsRow(int index) const {
        return listItemPlaceholders[static_cast<size_t>(index)]->GetGameObject()->ChildCount() > 0;
    }

    void RecycleList() {
        for (int i = topItemIndex; i <= bottomItemIndex && !IsVisible(i); ++i) {
            if (HoldsRow(i)) {
                RemoveListItem(listItemPlaceholders[static_cast<size_t>(i)]);
                ++topItemIndex;
            }
        }
        for (int j = bottomItemIndex; j >= topItemIndex && !IsVisible(j); --j) {
            if (HoldsRow(j)) {
                RemoveListItem(listItemPlaceholders[static_cast<size_t>(j)]);
                --bottomItemIndex;
            }
        }
        if (topItemIndex <= bottomItemIndex) {
            return;
        }
        FindWindowAfterFling();
    }

    // Every row scrolled out: search from the old window towards the scroll for the first
    // visible placeholder, and rebuild around it.
    void FindWindowAfterFling() {
        int k = topItemIndex < Count() ? topItemIndex : bottomItemIndex;
        if (k < 0) {
            return;
        }
        bool downwards = listContainer->anchoredPosition.y >
                         -listItemPlaceholders[static_cast<size_t>(k)]->anchoredPosition.y;
        for (; k >= 0 && k < Count(); k += downwards ? 1 : -1) {
            if (IsVisible(k)) {
                topItemIndex = k;
                bottomItemIndex = k;
                return;
            }
        }
    }

    void OnItemClicked(int /*index*/, const std::any& data) {
        if (OnListItemClicked) {
            if (const T* typed = std::any_cast<T>(&data)) {
                OnListItemClicked(*typed);
            }
        }
    }

    std::vector<T> dataObjects;
    Engine::RectTransform* listContainer;
    Engine::Weak<Engine::ScrollRect> listScrollRect;
    Engine::Vector2 itemSize;
    std::unique_ptr<ObjectPool> listItemPool;
    std::vector<Engine::RectTransform*> listItemPlaceholders;
    int topItemIndex = 0;
    int bottomItemIndex = -1;
    int scrollListenerId = 0;
    std::shared_ptr<int> alive = std::make_shared<int>(0);
};

}  // namespace Tavik
