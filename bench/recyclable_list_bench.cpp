// Scroll events on recyclable lists of 100, 1,000 and 10,000 entries: the cost per event should
// not grow with the list's length (compare the three sizes), for slow scrolls and for flings.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/vertical_layout.h"
#include "framework/recyclable_list_handler.h"

namespace {

class BenchRow : public Tavik::RecyclableListItem<int> {
  public:
    void Initialize(const int&) override {}
    void Setup(const int& value) override { shown = value; }
    void Removed() override {}
    int shown = 0;
};

// A level list as the menus build it: a 1000-unit viewport showing 100-unit rows.
struct ListWorld {
    explicit ListWorld(int entries) : device({1080, 1920}) {
        services.device = &device;
        scene = std::make_unique<Engine::Scene>(services);
        Engine::GameObject* canvas = scene->CreateObject("Canvas");
        canvas->AddComponent<Engine::Canvas>();
        Engine::GameObject* view = canvas->CreateChild("scroll_view");
        view->Transform().sizeDelta = {800, 1000};
        view->AddComponent<Engine::RectMask>();
        scroll = view->AddComponent<Engine::ScrollRect>();
        Engine::GameObject* content = view->CreateChild("content");
        content->Transform().anchorMin = {0, 1};
        content->Transform().anchorMax = {1, 1};
        content->Transform().pivot = {0.5f, 1};
        content->Transform().sizeDelta = {0, 0};
        content->AddComponent<Engine::VerticalLayout>();
        scroll->content = &content->Transform();
        std::vector<int> data(static_cast<size_t>(entries));
        for (int i = 0; i < entries; ++i) {
            data[static_cast<size_t>(i)] = i;
        }
        Engine::Template row = [] {
            auto object = Engine::GameObject::Create("row");
            object->Transform().sizeDelta = {800, 100};
            object->AddComponent<Engine::Image>();
            object->AddComponent<BenchRow>();
            return object;
        };
        list = std::make_unique<Tavik::RecyclableListHandler<int>>(std::move(data), row,
                                                                   scroll->content, scroll);
        list->Setup();
    }
    ~ListWorld() {
        list.reset();
        scene->Teardown();
    }

    Engine::Services services;
    Engine::RecordingDevice device;
    std::unique_ptr<Engine::Scene> scene;
    Engine::ScrollRect* scroll = nullptr;
    std::unique_ptr<Tavik::RecyclableListHandler<int>> list;
};

// A finger dragging the list down and back up, 37 units per event, across the first 100 rows
// (as far as the shortest list reaches), so every size does the same work per event.
void BM_SlowScroll(benchmark::State& state) {
    ListWorld world(static_cast<int>(state.range(0)));
    float direction = 1;
    for (auto _ : state) {
        float y = world.scroll->content->anchoredPosition.y;
        if (y >= 8900) {
            direction = -1;
        } else if (y <= 0) {
            direction = 1;
        }
        world.scroll->ScrollBy({0, 37 * direction});
        benchmark::DoNotOptimize(world.list->TopItemIndex());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SlowScroll)->Arg(100)->Arg(1'000)->Arg(10'000);

// Flings that carry the window past itself by three screens: the window is searched for and
// rebuilt from the old one, whatever the list's length.
void BM_FlingPastTheWindow(benchmark::State& state) {
    ListWorld world(static_cast<int>(state.range(0)));
    float direction = 1;
    for (auto _ : state) {
        float y = world.scroll->content->anchoredPosition.y;
        if (y >= 6000) {
            direction = -1;
        } else if (y <= 0) {
            direction = 1;
        }
        world.scroll->ScrollBy({0, 3000 * direction});
        benchmark::DoNotOptimize(world.list->TopItemIndex());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlingPastTheWindow)->Arg(100)->Arg(1'000)->Arg(10'000);

}  // namespace
