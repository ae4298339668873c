// Text entry: UTF-8-aware limits and deletion, focus through the event system, listeners.
#include "engine/ui/input_field.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/input/event_system.h"
#include "engine/scene.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"

namespace Engine {
namespace {

bool IsContinuationByte(char c) {
    // UTF-8 continuation bytes have the top bits 10; the mask keeps just those two bits.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t CodePointCount(const std::string& s) {
    // Each code point has one byte that is not a continuation byte, so counting those counts
    // characters.
    return static_cast<size_t>(
        std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuationByte(c); }));
}

// The first `limit` code points of `s`.
std::string CutToCodePoints(const std::string& s, size_t limit) {
    size_t seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // The cut falls on the start of the first code point past the limit, so no character is
        // split. With limit 2, "aéb" (four bytes) is cut at byte 3 and gives "aé".
        if (!IsContinuationByte(s[i]) && seen++ == limit) {
            return s.substr(0, i);
        }
    }
    return s;
}

}  // namespace

bool InputField::IsInteractable() const {
    // A field without a game object has no groups to ask, so its own flag decides.
    return interactable && (!GetGameObject() || CombineCanvasGroups(*GetGameObject()).interactable);
}

void InputField::SetTextWithoutNotify(std::string value) {
    text = characterLimit > 0 ? CutToCodePoints(value, static_cast<size_t>(characterLimit))
                              : std::move(value);
    RefreshView();
}

void InputField::SetText(std::string value) {
    std::string before = text;
    SetTextWithoutNotify(std::move(value));
    // Compared after the cut: typing past the limit leaves the same text and tells nobody.
    if (text != before) {
        Notify(false);
    }
}

void InputField::AppendText(const std::string& typed) {
    if (!IsInteractable()) {
        return;
    }
    // A full field returns here, so a text already longer than the limit is not shortened by
    // typing. Otherwise SetText cuts whatever part of the input does not fit.
    if (characterLimit > 0 && CodePointCount(text) >= static_cast<size_t>(characterLimit)) {
        return;
    }
    SetText(text + typed);
}

void InputField::DeleteLastCharacter() {
    if (text.empty() || !IsInteractable()) {
        return;
    }
    size_t end = text.size() - 1;
    // Steps back from the last byte to the start of its code point: for "aé" (three bytes) end
    // goes from 2 to 1, leaving "a".
    while (end > 0 && IsContinuationByte(text[end])) {
        --end;
    }
    SetText(text.substr(0, end));
}

void InputField::EndEdit() {
    if (!editing) {
        return;
    }
    // Cleared before the listeners run, so a listener that calls EndEdit again returns at the
    // check above.
    editing = false;
    RefreshView();
    Notify(true);
}

void InputField::Select() {
    if (!IsInteractable()) {
        return;
    }
    editing = true;
    RefreshView();
    // Without a scene or an event system the field still enters editing, but nothing is given the
    // focus.
    if (Scene* scene = GetScene()) {
        if (auto* events = scene->FindObjectOfType<EventSystem>()) {
            events->SetFocusedInputField(this);
        }
    }
}

int InputField::AddValueChangedListener(std::function<void(const std::string&)> listener) {
    // Both kinds of listener share one list and one id sequence, so RemoveListener needs only the
    // id.
    listeners.push_back({nextListenerId, false, std::move(listener)});
    return nextListenerId++;
}

int InputField::AddEndEditListener(std::function<void(const std::string&)> listener) {
    listeners.push_back({nextListenerId, true, std::move(listener)});
    return nextListenerId++;
}

void InputField::RemoveListener(int listenerId) {
    std::erase_if(listeners, [listenerId](const Listener& l) { return l.id == listenerId; });
}

void InputField::OnPointerClick(const PointerEventData& /*eventData*/) {
    Select();
}

void InputField::RefreshView() {
    if (textComponent) {
        // The caret is added to the label only; the stored text never contains it.
        textComponent->text = editing ? text + "|" : text;
        textComponent->richText = false;
    }
    if (placeholderComponent) {
        placeholderComponent->SetEnabled(text.empty() && !editing);
        placeholderComponent->text = placeholder;
    }
}

void InputField::Notify(bool endEdit) {
    // Listeners may change the list or the text while they run: the copies keep the loop valid and
    // give each listener the same value.
    std::vector<Listener> snapshot = listeners;
    std::string value = text;
    for (const Listener& l : snapshot) {
        if (l.endEdit == endEdit) {
            l.function(value);
        }
    }
}

}  // namespace Engine
