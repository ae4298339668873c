// The offers screen "offers": the offer wall's rows (picture, name, reward) and the news panel
// with the three newest items.
#include "app/scene/cash_out_builder.h"
#include "app/scene/rewards_screen_parts.h"
#include "app/scene/screen_factory.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"
#include "engine/ui/vertical_layout.h"
#include "rewards/button_offer_system.h"
#include "rewards/notifications_system.h"
#include "rewards/offer_system.h"

namespace Orbelle {

using Engine::GameObject;
using Engine::TextAlignment;

namespace {

// Three rows with the 20 spacing set in BuildOffersScreen take 3 * 190 + 2 * 20 = 610, which fits
// the 640 high list; a fourth would not.
constexpr Engine::Vector2 kRowSize{940, 190};
constexpr float kPictureSide = 150;
// The offer list ends at 430 + 640 = 1070, so this has to move along if the list's band grows.
constexpr float kNewsTop = 1080;

// Lays the rows out again whenever one comes or goes (a taken row is removed at the frame's end),
// and says how many are left.
class RowStack : public Engine::Component {
  public:
    // Not owned and may be null; the rows are then laid out without a count.
    Engine::Text* countText = nullptr;

  protected:
    // Checks the children on each update, so the code that adds or takes a row does not have to
    // tell this class about it.
    void Update() override {
        size_t active = 0;
        for (size_t i = 0; i < GetGameObject()->ChildCount(); ++i) {
            GameObject* row = GetGameObject()->GetChild(i);
            // A taken row stays a child until the frame ends, so IsRemoved is checked as well;
            // otherwise the count would lag behind by a frame.
            active += row->ActiveSelf() && !row->IsRemoved() ? 1 : 0;
        }
        // The check for an empty text forces the first pass. With no offers at all, active is 0
        // and equals the initial value of shown, so comparing the counts alone would return here
        // and the "No offers" line would never appear.
        if (active == shown && countText && !countText->text.empty()) {
            return;
        }
        shown = active;
        if (auto* layout = GetGameObject()->GetComponent<Engine::VerticalLayout>()) {
            layout->LayoutNow();
        }
        if (countText) {
            countText->text = shown == 0   ? std::string("No offers to take right now")
                              : shown == 1 ? std::string("1 offer to take")
                                           : std::to_string(shown) + " offers to take";
        }
    }

  private:
    // The count last laid out and written to the text.
    size_t shown = 0;
};

// Builds one row per call and hands its labels, picture and button to the row's ButtonOfferSystem,
// which then has what it needs to show an offer. The texts start empty.
Engine::Template OfferRowTemplate() {
    return [] {
        auto row = GameObject::Create("offer");
        row->Transform().sizeDelta = kRowSize;
        auto* view = row->AddComponent<ButtonOfferSystem>();
        auto* background = Ui::AddImage(row.get(), "ui/panel", Theme::kPanel, true);
        (void)background;
        view->button = row->AddComponent<Engine::Button>();

        GameObject* picture = Ui::Node(row.get(), "img");
        Ui::Place(picture, {0, 0.5f}, {20, 0}, {kPictureSide, kPictureSide});
        // The template picture, kept when the offer's own cannot be used.
        view->img = Ui::AddImage(picture, "ui/gift_base", Theme::kAccentWarm);
        // Offer pictures may have any shape; this fits them into the square without stretching.
        view->img->preserveAspect = true;

        GameObject* name = Ui::Node(row.get(), "Name");
        // The picture ends at 20 + 150 = 170 and the reward pill takes the last 20 + 220 = 240 on
        // the right, so insets of 200 and 250 keep the name clear of both.
        Ui::Fill(name, 200, 0, 250, 0);
        view->Name = Ui::AddLabel(name, "", 48, Theme::kText, TextAlignment::MiddleLeft, true);

        GameObject* reward = Ui::Node(row.get(), "reward", {220, 100});
        Ui::Place(reward, {1, 0.5f}, {-20, 0}, {220, 100});
        Ui::AddImage(reward, "ui/pill", Theme::kPanelRaised);
        Ui::MakeIcon(reward, "dimondIcon", "ui/diamond", Theme::kDiamond, {56, 56}, {-62, 0});
        GameObject* amount = Ui::Node(reward, "dimonds");
        // The diamond is centred at 110 - 62 = 48 in the pill and ends at 76, so the amount starts
        // 14 after it.
        Ui::Fill(amount, 90, 0, 10, 0);
        view->dimonds =
            Ui::AddLabel(amount, "", 46, Theme::kText, TextAlignment::MiddleLeft, true);
        return row;
    };
}

// Adds the news store to the screen object and builds its rows in advance, all hidden, so that
// arriving items only fill in and show what is already there.
void BuildNewsPanel(GameObject* screen) {
    MakeTextLine(screen, "newsCaption", "offers/newsCaption", "News", kNewsTop, 80, 52,
                 Theme::kText, true);
    auto* newsStore = screen->AddComponent<NotificationsSystem>();
    for (int i = 0; i < NotificationsSystem::kCount; ++i) {
        std::string index = std::to_string(i);
        GameObject* row = Ui::Node(screen, "news" + index);
        // A step of 240 with a height of 225 leaves 15 between rows. The first three start at
        // 1180, 1420 and 1660.
        Ui::TopBand(row, kNewsTop + 100 + static_cast<float>(i) * 240, 225, 70);
        Ui::AddImage(row, "ui/panel", Theme::kPanel);
        Ui::Tag(row, "offers/news/" + index);
        GameObject* title = Ui::Node(row, "title");
        Ui::TopBand(title, 16, 64, 36);
        Ui::Tag(title, "offers/news/" + index + "/title");
        GameObject* body = Ui::Node(row, "body");
        Ui::TopBand(body, 82, 130, 36);
        Ui::Tag(body, "offers/news/" + index + "/body");
        // The rows, titles and bodies are parallel lists, so one index must mean the same news
        // item in all three. Add to them together and in the same order.
        newsStore->rows.push_back(row);
        newsStore->titles.push_back(
            Ui::AddLabel(title, "", 42, Theme::kText, TextAlignment::MiddleLeft, true));
        newsStore->bodies.push_back(
            Ui::AddLabel(body, "", 34, Theme::kTextMuted, TextAlignment::UpperLeft));
        // Shown once an item arrives.
        row->SetActive(false);
    }
}

}  // namespace

// The count line is built before the list because RowStack takes a pointer to it.
void BuildOffersScreen(GameObject* screens, SceneContext& context) {
    GameObject* screen = MakeScreen(screens, "offers", context);
    MakeScreenTitle(screen, "offers", "Offers");
    Engine::Text* count =
        MakeTextLine(screen, "infoText", "offers/infoText", "", 330, 80, 40, Theme::kTextMuted);

    GameObject* list = Ui::Node(screen, "rows");
    Ui::TopBand(list, 430, 640, 70);
    auto* layout = list->AddComponent<Engine::VerticalLayout>();
    layout->spacing = 20;
    // Keeps the list at its 640 high band whatever the number of rows, so it cannot grow into the
    // news below.
    layout->fitContentHeight = false;
    // Has to sit on the list object itself, because it counts that object's own children and looks
    // for the layout there.
    list->AddComponent<RowStack>()->countText = count;

    auto* wall = screen->AddComponent<OfferSystem>();
    wall->button = OfferRowTemplate();
    wall->T = list;
    wall->automationPrefix = "offers";
    BuildNewsPanel(screen);
}

}  // namespace Orbelle
