// The rewards screens' shared pieces in the theme's look.
#include "app/scene/rewards_screen_parts.h"

#include "app/scene/dialog_factory.h"
#include "app/scene/ui_factory.h"
#include "app/theme.h"

namespace Orbelle {

using Engine::GameObject;
using Engine::TextAlignment;

namespace {
// Builds the text, input and message pieces of the rewards screens out of the Ui helpers. The
// labels and the field become new children of the parent they are given, placed by their distance
// from its top and tagged for automation, and the caller gets back the component to read or change
// later. The title is a text line with fixed measures, while the message dialog builds on the
// dialog factory and returns nothing, since its own button closes it.
constexpr float kTitleFromTop = 200;
constexpr float kFieldHeight = 130;
constexpr float kSideInset = 70;
}  // namespace

Engine::Text* MakeScreenTitle(GameObject* screen, const std::string& screenId,
                              const std::string& text) {
    // The title's band runs from 200 to 320 below the screen's top, so content under it has to
    // start at 320 or lower.
    return MakeTextLine(screen, "titleText", screenId + "/titleText", text, kTitleFromTop, 120, 80,
                        Theme::kText, true);
}

Engine::Text* MakeTextLine(GameObject* parent, const std::string& name,
                           const std::string& automationId, const std::string& text,
                           float fromTop, float height, float fontSize, Engine::Color color,
                           bool bold) {
    GameObject* line = Ui::Node(parent, name);
    Ui::TopBand(line, fromTop, height, kSideInset);
    Ui::Tag(line, automationId);
    return Ui::AddLabel(line, text, fontSize, color, TextAlignment::MiddleCenter, bold);
}

Engine::InputField* MakeTextField(GameObject* parent, const std::string& name,
                                  const std::string& automationId, const std::string& placeholder,
                                  float fromTop, int characterLimit) {
    GameObject* box = Ui::Node(parent, name);
    Ui::TopBand(box, fromTop, kFieldHeight, kSideInset);
    // The last argument makes the image catch presses, so the whole box can be pressed and not
    // just the text.
    Ui::AddImage(box, "ui/panel", Theme::kPanelRaised, true);
    Ui::Tag(box, automationId);
    auto* field = box->AddComponent<Engine::InputField>();
    field->placeholder = placeholder;
    field->characterLimit = characterLimit;
    // The typed text first: it is the field's label for `print text`.
    GameObject* typed = Ui::Node(box, "text");
    Ui::Fill(typed, 40, 0, 40, 0);
    field->textComponent = Ui::AddLabel(typed, "", 46, Theme::kText, TextAlignment::MiddleLeft);
    GameObject* hint = Ui::Node(box, "placeholder");
    // Same insets as the typed text, so the hint stands where typing will begin.
    Ui::Fill(hint, 40, 0, 40, 0);
    field->placeholderComponent =
        Ui::AddLabel(hint, placeholder, 46, Theme::kTextMuted, TextAlignment::MiddleLeft);
    // Runs after both labels are assigned, and sets the empty start value without raising a change
    // event.
    field->SetTextWithoutNotify("");
    return field;
}

void MakeMessageDialog(GameObject* popups, const std::string& id, const std::string& title,
                       const std::string& body, const std::string& iconSprite,
                       Engine::Color iconColor, SceneContext& context) {
    GameObject* panel = nullptr;
    auto* popup = MakeDialog<Tavik::Popup>(popups, id, {880, 720}, context, &panel);
    popup->canAndroidBackClosePopup = true;
    Ui::MakeIcon(panel, "icon", iconSprite, iconColor, {120, 120}, {0, 250});
    MakeDialogTitle(panel, id, title, 150);
    GameObject* text = Ui::Node(panel, "bodyText");
    // The body takes 250 to 470 of the 720 height, which leaves the bottom of the panel to the OK
    // button.
    Ui::TopBand(text, 250, 220, 70);
    Ui::Tag(text, id + "/bodyText");
    Ui::AddLabel(text, body, 42, Theme::kTextMuted);
    GameObject* close = MakeDialogCloseButton(panel, "OK", 50);
    Ui::Tag(close, id + "/closeButton");
    close->GetComponent<Engine::Button>()->AddClickListener([popup] { popup->Hide(true); });
}

}  // namespace Orbelle
