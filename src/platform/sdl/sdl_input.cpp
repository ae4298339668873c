// One flat switch over SDL's input events: kept whole so every mapping reads in one place.
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

namespace Engine {

// Turns each SDL event into at most one engine event, dropping mouse events that SDL synthesises
// from touches so a tap isn't reported twice. Mouse positions go through the scale and finger
// positions through the drawable size, so both must be set before the first event they should
// affect. State carries over between calls: the last mouse position places wheel events, the
// button flag pairs presses with releases, and the touch table keeps pointer ids stable.
void SdlInput::SetScale(Vector2 pixelsPerPoint, Vector2 drawableSize) {
    scale = pixelsPerPoint;
    drawable = drawableSize;
}

std::vector<InputEvent> SdlInput::Translate(const SDL_Event& event) {
    auto mouseAt = [this](int x, int y) {
        // With a scale of 2, a click at window x 100 is reported at 200.
        return Vector2{static_cast<float>(x) * scale.x, static_cast<float>(y) * scale.y};
    };
    auto fingerAt = [this](const SDL_TouchFingerEvent& finger) {
        // Finger coordinates are fractions of the window: 0.5 on a drawable 540 wide gives 270.
        return Vector2{finger.x * drawable.x, finger.y * drawable.y};
    };
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches arrive as finger events; their synthetic mouse twins are dropped.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
                return {};
            }
            mousePosition = mouseAt(event.button.x, event.button.y);
            bool pressed = event.type == SDL_MOUSEBUTTONDOWN;
            // A press while already down, or a release without a press, yields no event, so Down
            // and Up for pointer 0 alternate. The position is still updated.
            if (pressed == mouseDown) {
                return {};
            }
            mouseDown = pressed;
            return {pressed ? InputEvent::Down(0, mousePosition)
                            : InputEvent::Up(0, mousePosition)};
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) {
                return {};
            }
            mousePosition = mouseAt(event.motion.x, event.motion.y);
            // Hovering moves nothing in a touch-first game; only drags are reported.
            return mouseDown ? std::vector<InputEvent>{InputEvent::Move(0, mousePosition)}
                             : std::vector<InputEvent>{};
        case SDL_MOUSEWHEEL: {
            if (event.wheel.which == SDL_TOUCH_MOUSEID) {
                return {};
            }
            // Multiplying by -1 undoes a flipped wheel direction, so scroll signs mean the same
            // under either setting.
            float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            InputEvent scroll{InputEventKind::Scroll,
                              0,
                              mousePosition,
                              {event.wheel.preciseX * flip, event.wheel.preciseY * flip},
                              {}};
            return {scroll};
        }
        case SDL_FINGERDOWN:
            return {InputEvent::Down(touches.Press(event.tfinger.touchId, event.tfinger.fingerId),
                                     fingerAt(event.tfinger))};
        case SDL_FINGERMOTION:
            // A finger with no id from an earlier press yields no event, so Move isn't sent for an
            // unknown pointer.
            if (auto id = touches.Find(event.tfinger.touchId, event.tfinger.fingerId)) {
                return {InputEvent::Move(*id, fingerAt(event.tfinger))};
            }
            return {};
        case SDL_FINGERUP:
            if (auto id = touches.Release(event.tfinger.touchId, event.tfinger.fingerId)) {
                return {InputEvent::Up(*id, fingerAt(event.tfinger))};
            }
            return {};
        case SDL_KEYDOWN:
            switch (event.key.keysym.scancode) {
                case SDL_SCANCODE_ESCAPE:
                case SDL_SCANCODE_AC_BACK:
                    // Auto-repeat is filtered so that holding the key goes back one step only.
                    return event.key.repeat ? std::vector<InputEvent>{}
                                            : std::vector<InputEvent>{InputEvent::Back()};
                case SDL_SCANCODE_BACKSPACE:
                    // Repeats pass through here, so holding the key keeps deleting.
                    return {InputEvent{InputEventKind::Backspace, 0, {}, {}, {}}};
                case SDL_SCANCODE_RETURN:
                case SDL_SCANCODE_KP_ENTER:
                    return {InputEvent{InputEventKind::Submit, 0, {}, {}, {}}};
                default:
                    return {};
            }
        case SDL_TEXTINPUT:
            return {InputEvent::Typed(event.text.text)};
        default:
            return {};
    }
}

}  // namespace Engine
