// Scripted web: answers on a fixed game-time schedule, in request order, and the script's network
// switches (off, injected failures), whatever the real exchange does.
#include "services/scripted_web.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "common/fake_web.h"
#include "engine/clock.h"
#include "engine/component.h"

namespace {

// One frame at 60 frames a second, in game-clock ticks. Delays and the fixture's clock are both
// counted in it, so due times fall exactly on frames.
constexpr int64_t kFrame = Engine::GameClock::kTicksPerFrame60;

// The inner web plays the real exchange and the scripted one is under test. The tests change
// network after web has been built and see the effect, so web works on this very object and not on
// a copy. inner, network and now must stay declared before web, which is built from them.
class ScriptedWebTest : public ::testing::Test {
  protected:
    Testing::FakeWeb inner;
    Services::NetworkConditions network;
    int64_t now = 0;
    // The wait function returns at once, so no test really sleeps, and game time is read from now,
    // which stands still until Frame moves it.
    Services::ScriptedWeb web{inner, [](std::chrono::milliseconds) {}, network,
                              [this] { return now; }, std::chrono::milliseconds(30)};
    std::vector<std::string> log;

    // Logs the address and status as one string, so a single comparison checks order and outcome
    // together. Status 0 stands for a request that got no answer.
    void Get(const std::string& url) {
        Engine::WebRequest request;
        request.url = url;
        web.Send(request, nullptr, [this, url](const Engine::WebResponse& response) {
            log.push_back(url + " " + std::to_string(response.status));
        });
    }
    // Time has to move before the delivery: an answer is not handed out in the frame in which its
    // request was sent.
    void Frame() {
        now += kFrame;
        web.DeliverAnswers();
    }
};

TEST_F(ScriptedWebTest, AnswersArriveTheNextFrameInRequestOrder) {
    // With a responder the inner web has an answer for each request; without one a request stays
    // unanswered until a test calls Reply.
    inner.responder = [](const Engine::WebRequest&) {
        Engine::WebResponse ok;
        ok.status = 200;
        return ok;
    };
    Get("http://h/a");
    Get("http://h/b");
    web.DeliverAnswers();  // same frame: nothing yet, though the real answers are back
    EXPECT_TRUE(log.empty());
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"http://h/a 200", "http://h/b 200"}));
    const auto& answered = network.answered;
    ASSERT_EQ(answered.size(), 2u);
    // Get sets no method, so this also fixes GET as the default.
    EXPECT_EQ(answered[0].method, "GET");
    EXPECT_EQ(answered[1].url, "http://h/b");
    EXPECT_EQ(web.PendingCount(), 0u);
}

TEST_F(ScriptedWebTest, ADelayHoldsEveryAnswerForThatGameTime) {
    inner.responder = [](const Engine::WebRequest&) {
        Engine::WebResponse ok;
        ok.status = 204;
        return ok;
    };
    // Sent at tick 0, the request is due at 3 * kFrame: two frames pass with nothing and the third
    // delivers.
    network.delayTicks = 3 * kFrame;
    Get("http://h/slow");
    Frame();
    Frame();
    EXPECT_TRUE(log.empty());
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"http://h/slow 204"}));
}

TEST_F(ScriptedWebTest, EachAnswerKeepsItsOwnDelayAndAnOffNetworkFailsAtOnce) {
    inner.responder = [](const Engine::WebRequest&) {
        Engine::WebResponse ok;
        ok.status = 200;
        return ok;
    };
    // The delay is read when a request is sent. The slow one is due after five frames and keeps
    // that although the delay drops to 0 right afterwards, so the quick one overtakes it.
    network.delayTicks = 5 * kFrame;
    Get("http://h/slow");
    network.delayTicks = 0;
    Get("http://h/quick");
    // An offline failure does not wait for a delay, but it still arrives with the next frame's
    // delivery and not inside Send.
    network.off = true;
    Get("http://h/offline");
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"http://h/quick 200", "http://h/offline 0"}));
    // One frame has passed already; four more reach the fifth, when the slow answer is due.
    for (int i = 0; i < 4; ++i) {
        Frame();
    }
    EXPECT_EQ(log.back(), "http://h/slow 200");
}

TEST_F(ScriptedWebTest, AThrowingHandlerDoesNotStopTheOthers) {
    inner.responder = [](const Engine::WebRequest&) {
        Engine::WebResponse ok;
        ok.status = 200;
        return ok;
    };
    Engine::WebRequest request;
    request.url = "http://h/throws";
    // The throwing handler is sent first on purpose: the log entry of the second request then
    // proves that delivery went on after the exception.
    web.Send(request, nullptr, [](const Engine::WebResponse&) { throw std::runtime_error("bad"); });
    Get("http://h/after");
    Frame();
    EXPECT_EQ(log, (std::vector<std::string>{"http://h/after 200"}));
    EXPECT_EQ(web.PendingCount(), 0u);
}

TEST_F(ScriptedWebTest, AnOffNetworkAndAnInjectedFailureNeverReachTheServer) {
    network.off = true;
    Get("http://h/Client/GetTitleData");
    // The network is back on before any delivery, yet the first request still ends as 0: its
    // outcome was settled when it was sent.
    network.off = false;
    // The failure is matched on the path, so the request below meets it in spite of its host and
    // its query string.
    network.failures.push_back({"/Client/ExecuteCloudScript", 503});
    Get("http://h/Client/ExecuteCloudScript?x=1");
    Frame();
    EXPECT_TRUE(inner.requests.empty());
    EXPECT_EQ(log, (std::vector<std::string>{"http://h/Client/GetTitleData 0",
                                             "http://h/Client/ExecuteCloudScript?x=1 503"}));
    EXPECT_NE(Services::InjectedFailureBody(503).find("\"ServiceUnavailable\""), std::string::npos);
    // The failure was used up: the next such request goes out.
    Get("http://h/Client/ExecuteCloudScript");
    EXPECT_EQ(inner.requests.size(), 1u);
}

// No responder is set and no Reply is made, so the inner web stays silent. The request must still
// end, with status 0, and must not stay pending.
TEST_F(ScriptedWebTest, AnAnswerThatNeverComesIsATimeout) {
    Get("http://h/stalls");
    Frame();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "http://h/stalls 0");
    EXPECT_EQ(web.PendingCount(), 0u);
}

// An answer that comes after its request was given up changes nothing: the request stays the
// timeout it was reported as, whatever else is sent before it is delivered.
TEST_F(ScriptedWebTest, AnAnswerAfterTheTimeoutIsIgnored) {
    network.delayTicks = 3 * kFrame;
    // The inner web has no answer at this moment, so the request is given up. The Reply on the
    // next line is therefore already late.
    Get("http://h/late");
    inner.Reply(200, "late");
    // The next exchange delivers the inner answers, the late one included.
    inner.responder = [](const Engine::WebRequest&) {
        Engine::WebResponse ok;
        ok.status = 201;
        return ok;
    };
    Get("http://h/next");
    // Both requests carry the three-frame delay; four frames leave room for a wrongly repeated
    // delivery to show up in the log.
    for (int i = 0; i < 4; ++i) {
        Frame();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"http://h/late 0", "http://h/next 201"}));
    // The list has one entry for each request, and the late 200 has not replaced the 0 of the
    // first.
    ASSERT_EQ(network.answered.size(), 2u);
    EXPECT_EQ(network.answered[0].status, 0);
}

TEST_F(ScriptedWebTest, AGoneOwnerLosesItsCallbackButTheAnswerIsStillListed) {
    inner.responder = [](const Engine::WebRequest&) {
        Engine::WebResponse ok;
        ok.status = 200;
        return ok;
    };
    struct Owner : Engine::Component {};
    bool ran = false;
    {
        // The owner dies at the end of this block, after the request was sent and before the frame
        // that delivers. The flag lives outside the block, so a callback that did run could still
        // be seen.
        auto owner = std::make_unique<Owner>();
        Engine::WebRequest request;
        request.url = "http://h/x";
        web.Send(request, owner.get(), [&](const Engine::WebResponse&) { ran = true; });
    }
    Frame();
    EXPECT_FALSE(ran);
    EXPECT_EQ(network.answered.size(), 1u);
}

}  // namespace
