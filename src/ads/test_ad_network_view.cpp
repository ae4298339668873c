// The test network's elements: the full-screen card with its countdown, close button and
// confirmation, and the banner strip and medium-rectangle box. Its own plain look, apart from the
// game's theme, so a test ad never passes for part of the game.
#include <algorithm>
#include <cmath>

#include "ads/test_ad_network.h"
#include "engine/automation_id.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/weak.h"

namespace {

using Engine::Color;
using Engine::GameObject;
using Engine::Vector2;

// Builds the test network's screen elements once, hidden, and later keeps the full-screen card in
// step with the ad being shown. BuildElements creates everything under the component's own object
// and stores in `ui` the parts that change later, while the free helpers only create and style
// objects. RefreshCard reads `shown` and `countdownSeconds` and writes into those stored parts, so
// it has an effect only after BuildElements has run. Button presses travel the other way, through
// listeners that call the network's own methods.
constexpr Color kScrim{0.02f, 0.02f, 0.03f, 0.85f};
constexpr Color kCard{0.96f, 0.96f, 0.94f, 1};
constexpr Color kInk{0.10f, 0.11f, 0.13f, 1};
constexpr Color kMutedInk{0.38f, 0.40f, 0.45f, 1};
constexpr Color kAction{0.16f, 0.55f, 0.35f, 1};
constexpr Color kQuiet{0.80f, 0.81f, 0.84f, 1};
constexpr Color kViewText{0.85f, 0.86f, 0.88f, 1};
constexpr Color kMrecFill{0.20f, 0.22f, 0.26f, 1};

// One point serves as both anchors and the pivot, so `size` is the real size and `offset` is
// measured from that point of the parent to the same point of the element. With anchor {0.5, 1}
// and offset {0, -150}, the top centre sits 150 below the parent's top edge.
GameObject* Element(GameObject* parent, const std::string& name, Vector2 anchor, Vector2 offset,
                    Vector2 size) {
    GameObject* object = parent->CreateChild(name);
    auto& t = object->Transform();
    t.anchorMin = t.anchorMax = t.pivot = anchor;
    t.anchoredPosition = offset;
    t.sizeDelta = size;
    return object;
}

// `catches` decides whether the image takes presses or lets them reach whatever lies behind it.
Engine::Image* Paint(GameObject* object, const std::string& sprite, Color color, bool catches) {
    auto* image = object->AddComponent<Engine::Image>();
    image->spriteId = sprite;
    image->color = color;
    image->raycastTarget = catches;
    return image;
}

Engine::Text* Write(GameObject* object, const std::string& text, float size, Color color,
                    bool bold = false) {
    auto* label = object->AddComponent<Engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->bold = bold;
    label->richText = false;
    return label;
}

// A pill button with a centred caption; `id` is its automation id.
Engine::Button* PillButton(GameObject* parent, const std::string& name, const std::string& id,
                           Vector2 offset, Vector2 size, const std::string& caption, Color fill,
                           Color ink) {
    GameObject* object = Element(parent, name, {0.5f, 0.5f}, offset, size);
    // The pill image takes presses, which gives the button an area to be pressed on.
    Paint(object, "ui/pill", fill, true);
    auto* button = object->AddComponent<Engine::Button>();
    GameObject* label = object->CreateChild("label");
    label->Transform().Stretch();
    Write(label, caption, 46, ink, true);
    Engine::SetAutomationId(*object, id);
    return button;
}

// Formats other than the three full-screen ones give an empty caption.
std::string FormatCaption(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "Interstitial";
        case AdFormat::Rewarded:
            return "Rewarded video";
        case AdFormat::RewardedInterstitial:
            return "Rewarded interstitial";
        default:
            return "";
    }
}

}  // namespace

// Creation order matters here: later siblings draw over earlier ones, and the GetChild(0) calls
// rely on which child was made first. Call it once per object, since only the canvas is checked
// for before being added.
void TestAdNetwork::BuildElements() {
    GameObject* root = GetGameObject();
    if (!root->GetComponent<Engine::Canvas>()) {
        root->AddComponent<Engine::Canvas>();
    }
    // Listeners hold a weak reference, so a press that arrives after the network component is gone
    // does nothing instead of calling into a dead object.
    Engine::Weak<TestAdNetwork> self(this);
    // Wraps a member function without arguments as a click listener. The liveness check runs at
    // each press, not when the listener is made.
    auto act = [self](void (TestAdNetwork::*action)()) {
        return [self, action] {
            if (TestAdNetwork* live = self.Live()) {
                (live->*action)();
            }
        };
    };

    // The views first, so a full-screen ad covers them. They let presses through: the medium
    // rectangle is large enough to cover the settings switches that hide it.
    ui.banner = Element(root, "banner", {0.5f, 0}, {0, 0}, {1080, 170});
    Paint(ui.banner, "ui/white", Color{0, 0, 0, 1}, false);
    Write(ui.banner->CreateChild("label"), "Test banner", 44, kViewText, true);
    // The label is the banner's only child at this point, so index 0 finds it. The medium
    // rectangle below relies on the same thing.
    ui.banner->GetChild(0)->Transform().Stretch();
    Engine::SetAutomationId(*ui.banner, "ad/banner");
    ui.banner->SetActive(false);

    // The offset of 190 clears the banner's height of 170, leaving a gap of 20 when both views are
    // shown.
    ui.mrec = Element(root, "mrec", {0.5f, 0}, {0, 190}, {900, 750});
    Paint(ui.mrec, "ui/panel", kMrecFill, false);
    Write(ui.mrec->CreateChild("label"), "Test MREC", 64, kViewText, true);
    ui.mrec->GetChild(0)->Transform().Stretch();
    Engine::SetAutomationId(*ui.mrec, "ad/mrec");
    ui.mrec->SetActive(false);

    ui.fullScreen = root->CreateChild("fullScreen");
    ui.fullScreen->Transform().Stretch();
    // Swallows every press: the game underneath cannot be played while an ad shows.
    Paint(ui.fullScreen, "ui/white", kScrim, true);
    Engine::SetAutomationId(*ui.fullScreen, "ad/fullScreen");

    GameObject* card = Element(ui.fullScreen, "card", {0.5f, 0.5f}, {0, 0}, {900, 1240});
    Paint(card, "ui/panel", kCard, true);
    Engine::SetAutomationId(*card, "ad/card");
    Write(Element(card, "titleText", {0.5f, 1}, {0, -150}, {800, 140}), "Test ad", 110, kInk,
          true);
    // Starts empty because RefreshCard writes the caption for each ad, as it does for the
    // countdown text.
    ui.formatText = Write(Element(card, "formatText", {0.5f, 1}, {0, -290}, {800, 80}), "", 52,
                          kMutedInk);
    Engine::SetAutomationId(*ui.formatText->GetGameObject(), "ad/formatText");
    // The ring and the countdown text share anchor and offset, which centres the number in the
    // ring. The text box is much wider than the ring because it also has to hold "Reward earned".
    GameObject* ring = Element(card, "countdownRing", {0.5f, 0.5f}, {0, 40}, {300, 300});
    Paint(ring, "ui/ring", kAction, false);
    ui.countdownRing = ring;
    ui.countdownText = Write(Element(card, "countdownText", {0.5f, 0.5f}, {0, 40}, {800, 200}),
                             "", 120, kInk, true);
    Engine::SetAutomationId(*ui.countdownText->GetGameObject(), "ad/countdownText");
    PillButton(card, "clickButton", "ad/clickButton", {0, -330}, {520, 120}, "Learn more", kQuiet,
               kInk)
        ->AddClickListener(act(&TestAdNetwork::ClickShownAd));
    // Runs from 440 to 560 below the card's centre: 50 under the "Learn more" button and 60 above
    // the card's lower edge.
    Engine::Button* close = PillButton(card, "closeButton", "ad/closeButton", {0, -500},
                                       {520, 120}, "Close", kAction, kCard);
    close->AddClickListener(act(&TestAdNetwork::PressClose));
    ui.closeButton = close->GetGameObject();

    // A later sibling of the card, so it draws over it. It reaches 280 above and below the centre,
    // which hides the countdown but leaves the card's Close button uncovered.
    ui.confirm = Element(ui.fullScreen, "confirm", {0.5f, 0.5f}, {0, 0}, {860, 560});
    Paint(ui.confirm, "ui/panel", kCard, true);
    Engine::SetAutomationId(*ui.confirm, "ad/confirm");
    Write(Element(ui.confirm, "confirmText", {0.5f, 1}, {0, -60}, {780, 200}),
          "Close and lose the reward?", 56, kInk, true);
    // The text was created before the two buttons, so it is child 0. Adding anything to the panel
    // ahead of it would put the id on the wrong object.
    Engine::SetAutomationId(*ui.confirm->GetChild(0), "ad/confirmText");
    // Goes straight to Hide rather than through PressClose, because the player has already
    // answered the question.
    PillButton(ui.confirm, "confirmCloseButton", "ad/confirmCloseButton", {0, -40}, {560, 110},
               "Close", kQuiet, kInk)
        ->AddClickListener(act(&TestAdNetwork::Hide));
    PillButton(ui.confirm, "keepWatchingButton", "ad/keepWatchingButton", {0, -180}, {560, 110},
               "Keep watching", kAction, kCard)
        ->AddClickListener([self] {
            // Only puts the question away; the ad itself is left as it was. This is not a member
            // function, so `act` cannot wrap it and the liveness check is repeated here.
            if (TestAdNetwork* live = self.Live(); live && live->ui.confirm) {
                live->ui.confirm->SetActive(false);
            }
        });
    ui.confirm->SetActive(false);
    ui.fullScreen->SetActive(false);
}

// Without a shown ad it returns early and does not hide the card, so hiding is not its job.
void TestAdNetwork::RefreshCard() {
    if (!shown || !ui.fullScreen) {
        return;
    }
    ui.fullScreen->SetActive(true);
    // Keeps the ad on top of siblings that were added or reordered under the root since it was
    // built.
    ui.fullScreen->SetAsLastSibling();
    // Both rewarded formats count, since everything except a plain interstitial is treated as
    // rewarded.
    bool rewarded = shown->format != AdFormat::Interstitial;
    ui.formatText->text = FormatCaption(shown->format);
    if (shown->ended) {
        ui.countdownText->text = rewarded ? "Reward earned" : "";
        // The words need a smaller size than the digits. Both branches set the size because the
        // same text object is reused for the next ad.
        ui.countdownText->fontSize = 72;
        // Once the ad has ended there is no reward left to lose, so an open question is withdrawn.
        if (ui.confirm) {
            ui.confirm->SetActive(false);
        }
    } else {
        // Rounds up, so "1" stays until the time is used up: with 5 seconds and 3.2 elapsed, 1.8
        // is left and "2" shows. The clamp keeps a frame that overshoots the end from showing a
        // negative number.
        double left = std::max(0.0, countdownSeconds - shown->elapsed);
        ui.countdownText->text = std::to_string(static_cast<int>(std::ceil(left)));
        ui.countdownText->fontSize = 120;
    }
    ui.countdownRing->SetActive(!shown->ended);
    // A rewarded ad can be left early (at the price of its reward); an interstitial only at the end.
    ui.closeButton->SetActive(rewarded || shown->ended);
}
