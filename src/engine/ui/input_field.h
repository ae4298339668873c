// A one-line text entry: a tap focuses it, typed text and backspace go to it through the event
// system, and the edit ends on submit or when a press lands elsewhere.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/input/pointer_handlers.h"

namespace Engine {

class Text;

class InputField : public Component, public IPointerClickHandler {
  public:
    bool interactable = true;
    // Maximum length in characters (UTF-8 code points); 0 means no limit.
    int characterLimit = 0;
    // Shown by the renderer while the text is empty.
    std::string placeholder;
    // Labels that show the field (children of its object, so they live as long as it): the text
    // with a caret while editing, and `placeholder`, shown only while the text is empty. Either
    // may be null.
    Engine::Text* textComponent = nullptr;
    Engine::Text* placeholderComponent = nullptr;

    // Its own flag and the combined CanvasGroups allow typing and focusing.
    bool IsInteractable() const;

    const std::string& Text() const { return text; }
    // Sets the text (cut to the limit) and tells the value listeners when it changed.
    void SetText(std::string value);
    void SetTextWithoutNotify(std::string value);
    // Typed input: appended as far as the limit allows.
    void AppendText(const std::string& typed);
    // Removes the last character (a whole UTF-8 code point).
    void DeleteLastCharacter();
    // The edit ends: the end-edit listeners get the text. Does nothing when not being edited.
    void EndEdit();
    bool IsEditing() const { return editing; }
    // Starts editing and takes the event system's focus.
    void Select();

    // Listeners receive the new text. Return ids for removal.
    int AddValueChangedListener(std::function<void(const std::string&)> listener);
    int AddEndEditListener(std::function<void(const std::string&)> listener);
    void RemoveListener(int listenerId);

    void OnPointerClick(const PointerEventData& eventData) override;

  private:
    struct Listener {
        int id;
        bool endEdit;
        std::function<void(const std::string&)> function;
    };
    void Notify(bool endEdit);
    void RefreshView();

    std::string text;
    bool editing = false;
    std::vector<Listener> listeners;
    int nextListenerId = 1;
};

}  // namespace Engine
