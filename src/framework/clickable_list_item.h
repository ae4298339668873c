// The base of list rows that report a click with their index and data.
#pragma once

#include <any>
#include <functional>

#include "framework/ui_component.h"

namespace Engine {
class Button;
}

namespace Tavik {

class ClickableListItem : public UIComponent {
  public:
    // The row's position in its list.
    int Index = 0;
    // The entry the row shows, as its list stored it.
    std::any Data;
    // (index, data); set by the list that shows the row.
    std::function<void(int index, const std::any& data)> OnListItemClicked;

    // The Button on the row's object, looked up at first use; null when there is none.
    Engine::Button* UIButton();
    // Reports the click, or warns when nobody listens.
    void OnButtonClicked();

  protected:
    // Wires the row's button; overrides must call it.
    void Start() override;

  private:
    Engine::Weak<Engine::Button> uiButton;
};

}  // namespace Tavik
