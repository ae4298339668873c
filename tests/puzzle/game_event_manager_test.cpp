// The game's event bus: the early queue, the exact type checks and re-entrant dispatch.
#include <gtest/gtest.h>

#include "common/test_world.h"
#include "engine/log.h"
#include "puzzle/bundle_info.h"
#include "puzzle/game_event_manager.h"

namespace {

using Tavik::EventData;
using Tavik::EventHandler;
using Tavik::Lintra::GameEventManager;

// Records each event as its id, or as "id:number" when the first data item is an int32_t, so one
// comparison of the list checks order and payload together.
class Listener : public Engine::Component {
  public:
    std::vector<std::string> received;
    // Runs inside Awake, so a test can act at that moment; it has to be set before the component
    // wakes, and when empty nothing happens.
    std::function<void()> onCreate;
    // Static, so it can still be read after the listener itself is destroyed. The tests of one
    // process share it, so a test sets it to zero before counting.
    static inline int totalCalls = 0;
    void OnEvent(const std::string& id, const EventData& data) {
        ++totalCalls;
        std::string entry = id;
        // The type is tested first because any_cast to another type throws; an item of any other
        // type leaves just the id.
        if (!data.empty() && data[0].type() == typeid(int32_t)) {
            entry += ':';
            entry += std::to_string(std::any_cast<int32_t>(data[0]));
        }
        received.push_back(entry);
    }

  protected:
    void Awake() override {
        if (onCreate)
            onCreate();
    }
};

// The members are built in the order they are declared, and each needs the ones before it: the
// world makes the bus and the listener, and the handler is bound to the listener. No frame has run
// yet, so a test that wants events delivered at once runs one first.
struct Fixture {
    Testing::TestWorld world;
    GameEventManager* bus = world.scene().CreateObject("bus")->AddComponent<GameEventManager>();
    Listener* listener = world.scene().CreateObject("listener")->AddComponent<Listener>();
    EventHandler handler = EventHandler::Bind(listener, &Listener::OnEvent);
};

TEST(GameEventManager, EarlyEventsAreHeldUntilTheFirstFrameAndKeepTheirOrder) {
    Fixture f;
    f.bus->RegisterEventHandler(GameEventManager::EventId_ActiveLevelCompleted, f.handler);
    f.bus->RegisterEventHandler(GameEventManager::EventId_LevelStarted, f.handler);
    f.bus->SendEvent(GameEventManager::EventId_ActiveLevelCompleted, {int32_t{4}});
    f.bus->SendEvent(GameEventManager::EventId_LevelStarted, {});
    f.bus->SendEvent(GameEventManager::EventId_ActiveLevelCompleted, {int32_t{7}});
    EXPECT_TRUE(f.listener->received.empty());
    // The whole list is compared after two frames, so an event delivered again on the second frame
    // would fail the test. The other event between the two completions shows that order is kept
    // across ids, not just within one.
    f.world.Frames(2);
    EXPECT_EQ(f.listener->received,
              (std::vector<std::string>{"ActiveLevelCompleted:4", "LevelStarted",
                                        "ActiveLevelCompleted:7"}));
}

// The handler is registered before the first frame, when held events go out, and still gets
// nothing: what counts is whether someone was registered at the time of sending.
TEST(GameEventManager, AnEventSentBeforeAnyoneRegisteredIsLost) {
    Fixture f;
    f.bus->SendEvent(GameEventManager::EventId_StarsIncreased, {});
    f.bus->RegisterEventHandler(GameEventManager::EventId_StarsIncreased, f.handler);
    f.world.Frames(1);
    EXPECT_TRUE(f.listener->received.empty());
}

struct BadData {
    const char* name;
    const char* eventId;
    EventData data;
    // Part of the logged text is enough: some cases give just the start of the message that the
    // Int64 case gives at more length.
    const char* message;
};

// GoogleTest finds this by the argument's namespace, so it must stay beside BadData; without it a
// failure would print the parameter's raw bytes.
void PrintTo(const BadData& c, std::ostream* os) {
    *os << c.name;
}

class GameEventManagerChecks : public ::testing::TestWithParam<BadData> {};

TEST_P(GameEventManagerChecks, RejectsDataOfTheWrongShape) {
    Fixture f;
    f.world.Frames(1);
    const BadData& c = GetParam();
    f.bus->RegisterEventHandler(c.eventId, f.handler);
    // Capturing starts after the registration, so the error has to come from SendEvent. As a
    // handler is registered, an empty list means the event was refused, not that nobody listened.
    Engine::CapturingLog log;
    f.bus->SendEvent(c.eventId, c.data);
    EXPECT_TRUE(f.listener->received.empty());
    EXPECT_TRUE(log.Contains(Engine::LogLevel::Error, c.message));
}

// A DerivedPack* converts to a PackInfo*, but std::any keeps the exact type it was given, so the
// bus sees a different type and must refuse it.
struct DerivedPack : Tavik::Lintra::PackInfo {};
DerivedPack derivedPack;

INSTANTIATE_TEST_SUITE_P(
    Cases, GameEventManagerChecks,
    ::testing::Values(
        BadData{
            "ItemForNoData", "LevelStarted", {int32_t{1}}, "Number of data items does not match"},
        BadData{"Int64",
                "ActiveLevelCompleted",
                {int64_t{1}},
                "Mismatched data type for event, eventId: ActiveLevelCompleted"},
        BadData{"String", "ActiveLevelCompleted", {std::string("1")}, "Mismatched data type"},
        BadData{"DerivedPack",
                "PackSelected",
                {static_cast<DerivedPack*>(&derivedPack)},
                "Mismatched data type"},
        BadData{"UnknownId",
                "Nonsense",
                {},
                "Event Id does not exists in the data types dictionary, eventId: Nonsense"}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(GameEventManager, SameHandlerTwiceRunsTwiceAndOneUnregisterRemovesOne) {
    Fixture f;
    f.world.Frames(1);
    f.bus->RegisterEventHandler("LevelStarted", f.handler);
    f.bus->RegisterEventHandler("LevelStarted", f.handler);
    f.bus->SendEvent("LevelStarted", {});
    EXPECT_EQ(f.listener->received.size(), 2u);
    f.bus->UnRegisterEventHandler("LevelStarted", f.handler);
    // The list is not cleared between sends: two calls from the first send and one from the second
    // make three.
    f.bus->SendEvent("LevelStarted", {});
    EXPECT_EQ(f.listener->received.size(), 3u);
}

TEST(GameEventManager, HandlersAddedDuringDispatchRunInThatDispatch) {
    Fixture f;
    f.world.Frames(1);
    std::vector<std::string> order;
    f.bus->RegisterEventHandler(
        "StarsIncreased", EventHandler::FromFunction(&order, [&](auto&, auto&) {
            order.push_back("first");
            // Registers for the same event while that event is still being sent. There is just one
            // send, so "added" can appear only if the new handler runs in the dispatch already
            // under way.
            f.bus->RegisterEventHandler(
                "StarsIncreased",
                EventHandler::FromFunction(&f, [&](auto&, auto&) { order.push_back("added"); }));
        }));
    f.bus->SendEvent("StarsIncreased", {});
    EXPECT_EQ(order, (std::vector<std::string>{"first", "added"}));
}

TEST(GameEventManager, AComponentCreatedBeforeTheBusCanRegisterInItsAwake) {
    Testing::TestWorld world;
    // The tree is built outside the scene, so no Awake runs until Instantiate, which leaves time
    // to set onCreate. The "early" child comes before the bus, so Instance() has to work before
    // the bus's own turn.
    auto tree = Engine::GameObject::Create("scene");
    auto* listener = tree->CreateChild("early")->AddComponent<Listener>();
    tree->CreateChild("bus")->AddComponent<GameEventManager>();
    listener->onCreate = [listener] {
        GameEventManager::Instance()->RegisterEventHandler(
            "LevelStarted", EventHandler::Bind(listener, &Listener::OnEvent));
    };
    world.scene().Instantiate(std::move(tree));
    GameEventManager::Instance()->SendEvent("LevelStarted", {});
    world.Frames(1);
    EXPECT_EQ(listener->received, (std::vector<std::string>{"LevelStarted"}));
}

TEST(GameEventManager, HandlersOfDestroyedComponentsAreSkipped) {
    Fixture f;
    f.world.Frames(1);
    f.bus->RegisterEventHandler("LevelStarted", f.handler);
    Engine::Scene::Destroy(f.listener->GetGameObject());
    // The frame lets the destruction finish. The listener pointer must not be used after it, hence
    // the static counter.
    f.world.Frames(1);
    Listener::totalCalls = 0;
    f.bus->SendEvent("LevelStarted", {});
    EXPECT_EQ(Listener::totalCalls, 0);
}

}  // namespace
