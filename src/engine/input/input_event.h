// One raw input event as a platform or an automation driver reports it, before routing.
#pragma once

#include <string>

#include "engine/math_types.h"

namespace Engine {

enum class InputEventKind {
    PointerDown,
    PointerMove,
    PointerUp,
    // Wheel or trackpad scroll at `position`; `scrollDelta` in lines.
    Scroll,
    // The Android back key (the escape key on desktops).
    BackKey,
    // Typed text for the focused input field (UTF-8).
    TextInput,
    Backspace,
    // Enter or "done": ends editing of the focused input field.
    Submit,
};

struct InputEvent {
    InputEventKind kind = InputEventKind::PointerDown;
    int pointerId = 0;
    // Screen pixels, origin top left, y down.
    Vector2 position{0, 0};
    Vector2 scrollDelta{0, 0};
    std::string text;

    static InputEvent Down(int id, Vector2 at) {
        return {InputEventKind::PointerDown, id, at, {}, {}};
    }
    static InputEvent Move(int id, Vector2 at) {
        return {InputEventKind::PointerMove, id, at, {}, {}};
    }
    static InputEvent Up(int id, Vector2 at) { return {InputEventKind::PointerUp, id, at, {}, {}}; }
    static InputEvent Back() { return {InputEventKind::BackKey, 0, {}, {}, {}}; }
    static InputEvent Typed(std::string typed) {
        return {InputEventKind::TextInput, 0, {}, {}, std::move(typed)};
    }
};

}  // namespace Engine
