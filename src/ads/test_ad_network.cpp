// The test network's loads, shows, countdown and notifications.
#include "ads/test_ad_network.h"

#include <algorithm>
#include <cctype>

#include "engine/game_object.h"
#include "engine/ui/image.h"
#include "engine/log.h"
#include "engine/scene.h"

namespace {

// Plays the part of an ad SDK inside the game, on the scene's unscaled clock. Requests change the
// state of a unit or view and note when its load is due; Update then delivers queued
// notifications, finishes due loads and advances the countdown. A full-screen unit moves from Idle
// through Loading and Ready to Showing and back to Idle, with failures returning it to Idle early.
// Send only queues, and Deliver later records an event line and calls the subscribed handler.
// Outcomes are drawn from one seeded source, so the order of draws matters.
constexpr size_t kUnitIdLength = 16;

}  // namespace

bool TestAdNetwork::IsUnitId(const std::string& adUnitId) {
    // The length test also rejects an empty id, for which all_of alone would return true.
    return adUnitId.size() == kUnitIdLength &&
           std::all_of(adUnitId.begin(), adUnitId.end(),
                       [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

TestAdNetwork::Unit& TestAdNetwork::UnitFor(const std::string& adUnitId) {
    for (auto& [id, unit] : units) {
        if (id == adUnitId) {
            return unit;
        }
    }
    // An unknown id gets an Idle entry at the end. Growing the vector can move its entries, so a
    // returned reference must not be kept across a call that may add another unit.
    return units.emplace_back(adUnitId, Unit{}).second;
}

const TestAdNetwork::Unit* TestAdNetwork::FindUnit(const std::string& adUnitId) const {
    for (const auto& [id, unit] : units) {
        if (id == adUnitId) {
            return &unit;
        }
    }
    return nullptr;
}

TestAdNetwork::View* TestAdNetwork::FindView(const std::string& adUnitId) {
    for (auto& [id, view] : views) {
        if (id == adUnitId) {
            return &view;
        }
    }
    return nullptr;
}

void TestAdNetwork::Awake() {
    random.Seed(seed);
    BuildElements();
}

double TestAdNetwork::Now() const {
    Engine::Scene* scene = GetScene();
    return scene ? scene->Clock().UnscaledTime() : 0;
}

void TestAdNetwork::SetFill(bool on) {
    fillOn = on;
    // Turning fill off keeps any forced failure, and LoadOutcome tests that before fill, so loads
    // go on reporting the forced code and not NoFill.
    if (on) {
        forcedLoadFailure.reset();
        forcedDisplayFailure.reset();
    }
}

void TestAdNetwork::InitializeSdk() {
    // A repeated call while initialisation is pending must not push its due time back.
    if (initialising) {
        return;
    }
    initialising = true;
    initialisedAt = Now() + loadLatencySeconds;
}

std::optional<AdErrorCode> TestAdNetwork::LoadOutcome(const std::string& adUnitId) {
    // Every roll is made, whatever decides, so one setting does not shift the others' draws.
    double fillRoll = random.NextDouble();
    double failureRoll = random.NextDouble();
    // The order of the tests is the order of precedence: bad id, forced code, random failure,
    // fill. With loadFailureRate 0.1 and fillRate 0.8, rolls of 0.05 for failure and 0.9 for fill
    // give loadFailureCode; a failure roll of 0.5 with the same fill roll gives NoFill.
    if (!IsUnitId(adUnitId)) {
        return AdErrorCode::InvalidAdUnitId;
    }
    if (forcedLoadFailure) {
        return forcedLoadFailure;
    }
    if (failureRoll < loadFailureRate) {
        return loadFailureCode;
    }
    if (!fillOn || fillRoll >= fillRate) {
        return AdErrorCode::NoFill;
    }
    return std::nullopt;
}

void TestAdNetwork::LoadAd(AdFormat format, const std::string& adUnitId) {
    if (!IsFullScreenFormat(format)) {
        return;
    }
    Unit& unit = UnitFor(adUnitId);
    if (unit.state != UnitState::Idle) {
        return;
    }
    // Written only for an idle unit, so one in use keeps the format its notifications are sent
    // under.
    unit.format = format;
    unit.state = UnitState::Loading;
    // Only the due time is fixed here. The outcome is decided when it arrives, so SetFill or
    // FailLoads still affects a load already under way.
    unit.loadDoneAt = Now() + loadLatencySeconds;
}

bool TestAdNetwork::IsAdReady(AdFormat format, const std::string& adUnitId) const {
    // Uses the lookup that does not insert, so asking about an unknown id leaves the units
    // unchanged.
    const Unit* unit = FindUnit(adUnitId);
    return unit && unit->format == format && unit->state == UnitState::Ready;
}

void TestAdNetwork::ShowAd(AdFormat format, const std::string& adUnitId) {
    // Tested before anything else, so the refused unit's own waiting ad stays Ready.
    if (shown) {
        Send(format, adUnitId, "display_failed", AdErrorCode::FullscreenAdAlreadyShowing);
        return;
    }
    if (!IsAdReady(format, adUnitId)) {
        Engine::Log::Warning("[TestAdNetwork] ad not ready");
        return;
    }
    Unit& unit = UnitFor(adUnitId);
    // Drawn even when a display failure is forced, so forcing one does not shift later draws.
    double failureRoll = random.NextDouble();
    if (forcedDisplayFailure || failureRoll < displayFailureRate) {
        // The waiting ad is used up by the failed attempt.
        unit.state = UnitState::Idle;
        Send(format, adUnitId, "display_failed",
             forcedDisplayFailure.value_or(displayFailureCode));
        return;
    }
    unit.state = UnitState::Showing;
    shown = Shown{adUnitId, format, 0, false};
    RefreshCard();
    Send(format, adUnitId, "displayed");
    Send(format, adUnitId, "revenue_paid");
}

void TestAdNetwork::CreateAdView(AdFormat format, const std::string& adUnitId) {
    if (format != AdFormat::Banner && format != AdFormat::MRec) {
        return;
    }
    View* existing = FindView(adUnitId);
    // Creating a view again under the same id reuses its entry, hides it and starts a new load.
    View& view = existing ? *existing : views.emplace_back(adUnitId, View{}).second;
    view.format = format;
    view.object = format == AdFormat::Banner ? ui.banner : ui.mrec;
    view.loading = true;
    view.loaded = false;
    view.shown = false;
    view.loadDoneAt = Now() + loadLatencySeconds;
    RefreshView(view);
}

void TestAdNetwork::RefreshView(const View& view) {
    if (!view.object) {
        return;
    }
    // The banner's background colour fills its strip even without an ad, as the SDK's view does.
    view.object->SetActive(view.shown && (view.loaded || view.format == AdFormat::Banner));
    if (Engine::GameObject* creative = view.object->FindChild("label")) {
        creative->SetActive(view.loaded);
    }
}

void TestAdNetwork::SetAdViewBackgroundColor(const std::string& adUnitId, Engine::Color color) {
    View* view = FindView(adUnitId);
    if (!view || !view->object) {
        return;
    }
    if (auto* image = view->object->GetComponent<Engine::Image>()) {
        image->color = color;
    }
}

void TestAdNetwork::ShowAdView(const std::string& adUnitId) {
    View* view = FindView(adUnitId);
    if (!view || !view->object) {
        return;
    }
    // Recorded even before an ad has loaded, so that FinishLoads can reveal the creative through
    // RefreshView when the load succeeds.
    view->shown = true;
    RefreshView(*view);
    if (view->loaded) {
        Send(view->format, adUnitId, "revenue_paid");
    }
}

void TestAdNetwork::HideAdView(const std::string& adUnitId) {
    if (View* view = FindView(adUnitId)) {
        // The load state is left alone: a pending load continues, and a loaded creative appears at
        // once on the next show.
        view->shown = false;
        RefreshView(*view);
    }
}

std::optional<AdFormat> TestAdNetwork::ShownFormat() const {
    return shown ? std::optional<AdFormat>(shown->format) : std::nullopt;
}

void TestAdNetwork::WatchShownAd() {
    if (!shown) {
        return;
    }
    // Ending first queues the reward ahead of the dismissal. If the countdown has already ended
    // this does nothing, so no second reward is sent.
    EndCountdown();
    Hide();
}

void TestAdNetwork::CloseShownAd() {
    Hide();
}

void TestAdNetwork::ClickShownAd() {
    if (shown) {
        Send(shown->format, shown->unitId, "clicked");
    }
}

void TestAdNetwork::PressClose() {
    if (!shown) {
        return;
    }
    bool rewarded = shown->format != AdFormat::Interstitial;
    // Opening the question does not stop the countdown; if it ends meanwhile, the reward is still
    // sent. Without a confirm element the ad closes directly.
    if (rewarded && !shown->ended && ui.confirm) {
        ui.confirm->SetActive(true);
        return;
    }
    Hide();
}

void TestAdNetwork::Hide() {
    if (!shown) {
        return;
    }
    // Copied because the reset below destroys the id and format that the final notification needs.
    Shown closed = *shown;
    // The unit must be Idle before the dismissal is delivered, or a handler that reloads at that
    // point would have its LoadAd ignored.
    UnitFor(closed.unitId).state = UnitState::Idle;
    shown.reset();
    // The question belongs to this ad: the next one must not open with it.
    if (ui.confirm) {
        ui.confirm->SetActive(false);
    }
    if (ui.fullScreen) {
        ui.fullScreen->SetActive(false);
    }
    Send(closed.format, closed.unitId, "hidden");
}

void TestAdNetwork::EndCountdown() {
    if (!shown || shown->ended) {
        return;
    }
    shown->ended = true;
    // Pins the time to the full length, whether a frame overshot or the end was forced: 4.98 plus
    // a 0.05 frame gives 5.03, stored as 5 with the default setting.
    shown->elapsed = countdownSeconds;
    if (shown->format != AdFormat::Interstitial) {
        Send(shown->format, shown->unitId, "reward");
    }
    RefreshCard();
}

void TestAdNetwork::RunCountdown(double delta) {
    if (!shown || shown->ended) {
        return;
    }
    shown->elapsed += delta;
    if (shown->elapsed >= countdownSeconds) {
        EndCountdown();
    } else {
        RefreshCard();
    }
}

void TestAdNetwork::FinishLoads(double now) {
    if (initialising && now >= initialisedAt) {
        initialising = false;
        eventLines.push_back("ad sdk initialized");
        if (onSdkInitialized) {
            // A copy: the handler may subscribe and replace callbacks.
            auto handler = onSdkInitialized;
            handler();
        }
    }
    // No handler runs inside these loops, since Send only queues. One that called LoadAd or
    // CreateAdView here could grow the vector and invalidate the references in use.
    for (auto& [id, unit] : units) {
        if (unit.state == UnitState::Loading && now >= unit.loadDoneAt) {
            std::optional<AdErrorCode> failure = LoadOutcome(id);
            unit.state = failure ? UnitState::Idle : UnitState::Ready;
            Send(unit.format, id, failure ? "load_failed" : "loaded", failure);
        }
    }
    for (auto& [id, view] : views) {
        if (view.loading && now >= view.loadDoneAt) {
            view.loading = false;
            std::optional<AdErrorCode> failure = LoadOutcome(id);
            view.loaded = !failure;
            RefreshView(view);
            Send(view.format, id, failure ? "load_failed" : "loaded", failure);
        }
    }
}

void TestAdNetwork::Update() {
    Engine::Scene* scene = GetScene();
    double delta = scene ? scene->Clock().UnscaledDeltaTime() : 0;
    // What arose since the last frame goes out first, in order; then this frame's news.
    std::vector<Pending> due;
    // Handlers may call ShowAd and so queue more notifications. Swapping the list out keeps this
    // loop valid and leaves the new ones for the next Update.
    due.swap(pending);
    for (const Pending& item : due) {
        Deliver(item);
    }
    FinishLoads(Now());
    RunCountdown(delta);
}

void TestAdNetwork::Send(AdFormat format, const std::string& adUnitId, const std::string& event,
                         std::optional<AdErrorCode> code) {
    pending.push_back({format, adUnitId, event, code});
}

void TestAdNetwork::Deliver(const Pending& item) {
    std::string line = "ad " + std::string(AdFormatName(item.format)) + " " + item.event;
    if (item.code) {
        line += " " + std::string(AdErrorCodeName(*item.code)) + " " +
                std::to_string(static_cast<int>(*item.code));
    }
    // Recorded before the handlers run, and also when nobody is subscribed to the event.
    eventLines.push_back(line);
    // Copies: a handler may replace the subscriptions while it runs.
    const AdCallbacks subscribed = Callbacks(item.format);
    const std::string& id = item.unitId;
    auto plain = [&id](const std::function<void(const std::string&)>& handler) {
        // An unset handler is skipped, because calling an empty std::function throws.
        if (handler) {
            handler(id);
        }
    };
    auto withCode = [&](const std::function<void(const std::string&, AdErrorCode)>& handler) {
        if (handler) {
            handler(id, item.code.value_or(AdErrorCode::Unspecified));
        }
    };
    if (item.event == "loaded") {
        plain(subscribed.onAdLoaded);
    } else if (item.event == "load_failed") {
        withCode(subscribed.onAdLoadFailed);
    } else if (item.event == "displayed") {
        plain(subscribed.onAdDisplayed);
    } else if (item.event == "display_failed") {
        withCode(subscribed.onAdDisplayFailed);
    } else if (item.event == "clicked") {
        plain(subscribed.onAdClicked);
    } else if (item.event == "hidden") {
        plain(subscribed.onAdHidden);
    } else if (item.event == "reward") {
        plain(subscribed.onAdReceivedReward);
    } else if (item.event == "revenue_paid") {
        plain(subscribed.onAdRevenuePaid);
    }
}

std::vector<std::string> TestAdNetwork::TakeEventLines() {
    std::vector<std::string> lines;
    // The swap leaves the member empty, so no line is handed out twice.
    lines.swap(eventLines);
    return lines;
}
