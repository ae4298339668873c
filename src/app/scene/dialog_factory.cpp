// The dialogs' shared title line and close button.
#include "app/scene/dialog_factory.h"

namespace Orbelle {

// The tag carries the popup's id because the object name "titleText" is the same in each dialog
// built with this.
Engine::Text* MakeDialogTitle(Engine::GameObject* panel, const std::string& popupId,
                              const std::string& text, float fromTop) {
    Engine::GameObject* title = Ui::Node(panel, "titleText");
    Ui::TopBand(title, fromTop, 90, 40);
    Ui::Tag(title, popupId + "/titleText");
    return Ui::AddLabel(title, text, 64, Theme::kText, Engine::TextAlignment::MiddleCenter, true);
}

// Comes back with neither a tag nor a click listener; the caller adds both, as
// BuildLimitDimondPopup does, since what closing means differs by popup.
Engine::GameObject* MakeDialogCloseButton(Engine::GameObject* panel, const std::string& text,
                                          float fromBottom) {
    auto close = Ui::MakeButton(panel, "closeButton", {420, 130}, "ui/pill", Theme::kAccent, text,
                                52, Theme::kBackground);
    Ui::Place(close.object, {0.5f, 0}, {0, fromBottom}, {420, 130});
    return close.object;
}

}  // namespace Orbelle
