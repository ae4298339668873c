// Hit-testing and routing of pointer, key and text events.
#include "engine/input/event_system.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_mask.h"

namespace Engine {
namespace {

// The first live, enabled component at or above `object` implementing H.
template <typename H>
Component* FindHandler(GameObject* object) {
    // Climbs from the hit object, so a press on a label reaches the button above it. The nearest
    // object with a handler wins, and a null start gives null. The result is a Component so that
    // callers can hold it weakly and compare identities.
    for (GameObject* o = object; o; o = o->Parent()) {
        for (const auto& component : o->Components()) {
            if (dynamic_cast<H*>(component.get()) && component->IsActiveAndEnabled() &&
                !component->IsRemoved()) {
                return component.get();
            }
        }
    }
    return nullptr;
}

// Checks a stored handler again at delivery. One that was freed, disabled or deactivated since the
// press yields null, and the event is dropped without looking for another.
template <typename H>
H* AsHandler(const Weak<Component>& handle) {
    Component* c = handle.Live();
    return c && c->IsActiveAndEnabled() ? dynamic_cast<H*>(c) : nullptr;
}

// One enabled group with blocksRaycasts off is enough to open the object; disabled or removed
// groups have no say.
bool BlocksRaycasts(const GameObject& object) {
    for (const auto& component : object.Components()) {
        auto* group = dynamic_cast<const CanvasGroup*>(component.get());
        if (group && group->Enabled() && !group->IsRemoved() && !group->blocksRaycasts) {
            return false;
        }
    }
    return true;
}

bool IgnoresParentGroups(const GameObject& object) {
    for (const auto& component : object.Components()) {
        auto* group = dynamic_cast<const CanvasGroup*>(component.get());
        if (group && group->Enabled() && !group->IsRemoved() && group->ignoreParentGroups) {
            return true;
        }
    }
    return false;
}

bool ContainsScreenPoint(const GameObject& object, const Canvas& canvas, Vector2 screenPoint) {
    const RectTransform& t = object.Transform();
    // The point goes from screen to world through the canvas, then into the object's own space,
    // where its rectangle is defined.
    return t.GetRect().Contains(t.WorldToLocal(canvas.ScreenToWorld(screenPoint)));
}

bool IsRaycastTarget(const GameObject& object) {
    for (const auto& component : object.Components()) {
        auto* graphic = dynamic_cast<const Graphic*>(component.get());
        // Activity is not tested here because HitTest has already turned inactive objects away.
        if (graphic && graphic->raycastTarget && graphic->Enabled() && !graphic->IsRemoved()) {
            return true;
        }
    }
    return false;
}

}  // namespace

void EventSystem::Awake() {
    // The callback captures this component, so OnDestroy has to clear it before the component
    // goes.
    GetScene()->SetInputPhase([this] { ProcessQueue(); });
}

void EventSystem::OnDestroy() {
    if (Scene* scene = GetScene()) {
        scene->SetInputPhase(nullptr);
    }
}

void EventSystem::ProcessQueue() {
    // Events pushed by a handler wait for the next frame.
    for (const InputEvent& event : queue.TakeAll()) {
        ProcessEvent(event);
    }
}

void EventSystem::ProcessEvent(const InputEvent& event) {
    switch (event.kind) {
        case InputEventKind::PointerDown:
            OnPointerDown(event);
            break;
        case InputEventKind::PointerMove:
            OnPointerMove(event);
            break;
        case InputEventKind::PointerUp:
            OnPointerUp(event);
            break;
        case InputEventKind::Scroll:
            OnScroll(event);
            break;
        case InputEventKind::BackKey:
            // Storing the frame number makes the flag expire by itself once the frame count moves
            // on; nothing has to reset it.
            backKeyFrame = GetScene()->Clock().FrameCount();
            break;
        case InputEventKind::TextInput:
        case InputEventKind::Backspace:
        case InputEventKind::Submit:
            OnTextEvent(event);
            break;
    }
}

bool EventSystem::BackKeyPressedThisFrame() const {
    return backKeyFrame && *backKeyFrame == GetScene()->Clock().FrameCount();
}

InputField* EventSystem::FocusedInputField() const {
    return focused.Live();
}

void EventSystem::SetFocusedInputField(InputField* field) {
    InputField* previous = focused.Live();
    if (previous == field) {
        return;
    }
    // Focus moves before EndEdit runs, so code called from there already sees the new field.
    focused = field;
    if (previous) {
        previous->EndEdit();
    }
}

GameObject* EventSystem::Raycast(Vector2 screenPoint) const {
    Scene* scene = GetScene();
    for (size_t i = scene->RootCount(); i-- > 0;) {
        // No canvas is known at a root; HitTest picks one up on the way down.
        if (GameObject* hit = HitTest(*scene->GetRoot(i), nullptr, screenPoint, false)) {
            return hit;
        }
    }
    return nullptr;
}

GameObject* EventSystem::HitTest(GameObject& object, const Canvas* canvas, Vector2 screenPoint,
                                 bool blocked) const {
    // Testing the object's own flag is enough, since the recursion gets here only through active
    // ancestors.
    if (!object.ActiveSelf() || object.IsRemoved()) {
        return nullptr;
    }
    // Groups combine down the tree, so a non-blocking group closes its whole subtree, except
    // below a group that ignores its parents.
    blocked = (blocked && !IgnoresParentGroups(object)) || !BlocksRaycasts(object);
    // The first canvas met from the root down serves the whole subtree, so one nested deeper is
    // not used. Objects with no canvas at or above them cannot be hit.
    if (!canvas) {
        canvas = object.GetComponent<Canvas>();
    }
    // A mask cuts off its whole subtree outside its rectangle. Without one, children may be hit
    // beyond their parent's bounds.
    if (canvas && object.GetComponent<RectMask>() &&
        !ContainsScreenPoint(object, *canvas, screenPoint)) {
        return nullptr;
    }
    for (size_t i = object.ChildCount(); i-- > 0;) {
        if (GameObject* hit = HitTest(*object.GetChild(i), canvas, screenPoint, blocked)) {
            return hit;
        }
    }
    // Blocking is tested this late so that the children are still searched: below a non-blocking
    // group, a child whose group ignores its parents and blocks raycasts gets blocked = false and
    // can be hit.
    if (!blocked && canvas && IsRaycastTarget(object) &&
        ContainsScreenPoint(object, *canvas, screenPoint)) {
        return &object;
    }
    return nullptr;
}

PointerEventData EventSystem::MakeEventData(const InputEvent& event, const PointerState* state,
                                            bool withRaycast) const {
    PointerEventData data;
    data.pointerId = event.pointerId;
    data.position = event.position;
    if (state) {
        // Movement since the previous event, not since the press: from (10, 10) to (14, 10) it is
        // (4, 0). Callers must therefore update lastPosition after this call.
        data.delta = event.position - state->lastPosition;
        data.pressPosition = state->pressPosition;
        data.pointerPress = state->pressObject.Live();
    } else {
        data.pressPosition = event.position;
    }
    // Callers ask for the raycast only on release; a press already has its hit, and moves skip the
    // tree walk.
    if (withRaycast) {
        data.pointerCurrentRaycast = Raycast(event.position);
    }
    return data;
}

void EventSystem::OnPointerDown(const InputEvent& event) {
    if (pointers.contains(event.pointerId)) {
        // A press without a release (a lost event): finish the old gesture first.
        OnPointerUp(InputEvent::Up(event.pointerId, pointers[event.pointerId].lastPosition));
    }
    // Done after any old gesture is finished, as its handlers may have changed what lies under the
    // pointer.
    GameObject* hit = Raycast(event.position);
    PointerState state;
    state.pressPosition = event.position;
    state.lastPosition = event.position;
    // Each handler is looked up separately, so a button can take the click while a list around it
    // takes the drag.
    state.downHandler = FindHandler<IPointerDownHandler>(hit);
    state.upHandler = FindHandler<IPointerUpHandler>(hit);
    state.dragHandler = FindHandler<IDragHandler>(hit);
    state.clickHandler = FindHandler<IPointerClickHandler>(hit);
    state.pressObject = hit;
    pointers[event.pointerId] = state;

    InputField* field = focused.Live();
    // A press outside the focused field, or on nothing, ends its edit; one on the field or its
    // descendants keeps it. This precedes the press handler, so a field focused by that handler
    // keeps its focus.
    if (field &&
        !(hit && (hit == field->GetGameObject() || hit->IsDescendantOf(field->GetGameObject())))) {
        SetFocusedInputField(nullptr);
    }
    if (auto* handler = AsHandler<IPointerDownHandler>(state.downHandler)) {
        PointerEventData data = MakeEventData(event, nullptr, false);
        data.pointerPress = hit;
        data.pointerCurrentRaycast = hit;
        handler->OnPointerDown(data);
    }
}

void EventSystem::OnPointerMove(const InputEvent& event) {
    auto it = pointers.find(event.pointerId);
    if (it == pointers.end()) {
        return;  // hovering: nothing listens to moves without a press
    }
    PointerState& state = it->second;
    Vector2 fromPress = event.position - state.pressPosition;
    // With a threshold of 10 and a press at (100, 100), a move to (106, 108) is exactly 10 away
    // and still clicks, while (107, 108) cancels. The click stays cancelled even if the pointer
    // returns. When one component handles both drag and click, distance does not matter.
    if (state.eligibleForClick && state.dragHandler.Get() &&
        state.dragHandler.Get() != state.clickHandler.Get() &&
        std::hypot(fromPress.x, fromPress.y) > dragThreshold) {
        state.eligibleForClick = false;
    }
    PointerEventData data = MakeEventData(event, &state, false);
    // Updated before the handler runs, and the state is not touched afterwards, since OnDrag may
    // end the gesture and erase this entry.
    state.lastPosition = event.position;
    if (auto* handler = AsHandler<IDragHandler>(state.dragHandler)) {
        handler->OnDrag(data);
    }
}

void EventSystem::OnPointerUp(const InputEvent& event) {
    auto it = pointers.find(event.pointerId);
    if (it == pointers.end()) {
        return;
    }
    // Taken out first: a handler may start a new gesture with the same id.
    PointerState state = it->second;
    pointers.erase(it);
    PointerEventData data = MakeEventData(event, &state, true);
    if (auto* handler = AsHandler<IPointerUpHandler>(state.upHandler)) {
        handler->OnPointerUp(data);
    }
    // Looked up after OnPointerUp, so a component disabled by that call gets no click.
    auto* click = AsHandler<IPointerClickHandler>(state.clickHandler);
    // The release must lead up to the same click handler, not the same object: pressing a button's
    // icon and releasing on its label still clicks.
    if (click && state.eligibleForClick &&
        FindHandler<IPointerClickHandler>(data.pointerCurrentRaycast) == state.clickHandler.Get()) {
        click->OnPointerClick(data);
    }
}

void EventSystem::OnScroll(const InputEvent& event) {
    GameObject* hit = Raycast(event.position);
    // Scrolling needs no press; the nearest scroll handler at or above the object under the
    // pointer takes it.
    Weak<Component> target = FindHandler<IScrollHandler>(hit);
    if (auto* handler = AsHandler<IScrollHandler>(target)) {
        handler->OnScroll(MakeEventData(event, nullptr, false), event.scrollDelta);
    }
}

void EventSystem::OnTextEvent(const InputEvent& event) {
    InputField* field = focused.Live();
    // Text typed with no field focused is dropped.
    if (!field) {
        return;
    }
    if (event.kind == InputEventKind::TextInput) {
        field->AppendText(event.text);
    } else if (event.kind == InputEventKind::Backspace) {
        field->DeleteLastCharacter();
    } else {
        // Submit clears the focus first, so EndEdit runs with no field focused and a call to clear
        // the focus from inside it does not end the edit twice.
        focused = Weak<InputField>();
        field->EndEdit();
    }
}

}  // namespace Engine
