// Routes the frame's input to UI components: pointer presses, drags, releases and clicks by
// hit-testing, typed text to the focused input field, and the back key for the frame.
#pragma once

#include <map>
#include <optional>

#include "engine/component.h"
#include "engine/input/input_queue.h"
#include "engine/input/pointer_handlers.h"
#include "engine/weak.h"

namespace Engine {

class Canvas;
class InputField;

// Each pointer's press, drags and release go to the objects that took the press, wherever the
// pointer goes; a press and release on the same element is a click.
//
// Front to back: later scene roots before earlier ones, later siblings before earlier ones, and
// children before their parent. A hit needs an object active in the hierarchy with an enabled
// Graphic whose raycastTarget is set and whose rectangle holds the point; subtrees under a
// CanvasGroup that does not block raycasts, or outside a RectMask, cannot be hit. The topmost hit
// takes the event even without a handler (so a dialog's backdrop blocks what lies behind it).
class EventSystem : public Component {
  public:
    // A drag longer than this (screen pixels) from the press, when another element than the
    // click target handles the drag, cancels the click (a scrolled list does not click the row
    // the finger started on).
    float dragThreshold = 10;

    // Where the platform pushes events; they are routed at the next frame's input phase.
    InputQueue& Queue() { return queue; }
    // Routes every queued event now (the scene's input phase calls it).
    void ProcessQueue();
    // Routes one event at once.
    void ProcessEvent(const InputEvent& event);

    // The topmost object a press at `screenPoint` would hit, or null.
    GameObject* Raycast(Vector2 screenPoint) const;
    // The back key went down in the current frame's input phase. A flag, not a count: two
    // presses arriving in one frame act as one (one popup closed, or one step back).
    bool BackKeyPressedThisFrame() const;
    // The field receiving typed text, or null.
    InputField* FocusedInputField() const;
    void SetFocusedInputField(InputField* field);
    // Pointers currently down (for tests and the automation driver).
    size_t PressedPointerCount() const { return pointers.size(); }

  protected:
    // Takes over the scene's input phase; OnDestroy gives it back.
    void Awake() override;
    void OnDestroy() override;

  private:
    struct PointerState {
        Vector2 pressPosition;
        Vector2 lastPosition;
        Weak<Component> downHandler;
        Weak<Component> upHandler;
        Weak<Component> dragHandler;
        Weak<Component> clickHandler;
        Weak<GameObject> pressObject;
        bool eligibleForClick = true;
    };

    void OnPointerDown(const InputEvent& event);
    void OnPointerMove(const InputEvent& event);
    void OnPointerUp(const InputEvent& event);
    void OnScroll(const InputEvent& event);
    void OnTextEvent(const InputEvent& event);
    PointerEventData MakeEventData(const InputEvent& event, const PointerState* state,
                                   bool withRaycast) const;
    GameObject* HitTest(GameObject& object, const Canvas* canvas, Vector2 screenPoint,
                        bool blocked) const;

    InputQueue queue;
    std::map<int, PointerState> pointers;
    Weak<InputField> focused;
    std::optional<uint64_t> backKeyFrame;
};

}  // namespace Engine
