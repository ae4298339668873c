// Builders for UI tests: a root canvas over the test world's screen, elements with a rectangle
// and an optional raycast image, and pointer gestures through the event system.
#pragma once

#include <string>

#include "engine/game_object.h"
#include "engine/input/event_system.h"
#include "engine/scene.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"

namespace Testing {

// A canvas root with an event system beside it.
struct UiScene {
    explicit UiScene(Engine::Scene& scene) {
        canvasObject = scene.CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Engine::Canvas>();
        events = scene.CreateObject("EventSystem")->AddComponent<Engine::EventSystem>();
    }

    // A child of `parent` (the canvas when null) centred at `position` (canvas units from the
    // parent's centre) with `size`; with `hittable` it carries a raycast image.
    Engine::GameObject* Element(const std::string& name, Engine::Vector2 position,
                                Engine::Vector2 size, bool hittable = true,
                                Engine::GameObject* parent = nullptr) {
        Engine::GameObject* object = (parent ? parent : canvasObject)->CreateChild(name);
        object->Transform().anchoredPosition = position;
        object->Transform().sizeDelta = size;
        if (hittable) {
            object->AddComponent<Engine::Image>();
        }
        return object;
    }
    // Screen pixels (y down) of a point given in canvas units from the canvas centre (y up).
    Engine::Vector2 Screen(Engine::Vector2 canvasPoint) const {
        return canvas->WorldToScreen(canvasObject->Transform().LocalToWorld(canvasPoint));
    }

    void Down(Engine::Vector2 canvasPoint, int id = 0) {
        events->ProcessEvent(Engine::InputEvent::Down(id, Screen(canvasPoint)));
    }
    void Move(Engine::Vector2 canvasPoint, int id = 0) {
        events->ProcessEvent(Engine::InputEvent::Move(id, Screen(canvasPoint)));
    }
    void Up(Engine::Vector2 canvasPoint, int id = 0) {
        events->ProcessEvent(Engine::InputEvent::Up(id, Screen(canvasPoint)));
    }
    void Tap(Engine::Vector2 canvasPoint, int id = 0) {
        Down(canvasPoint, id);
        Up(canvasPoint, id);
    }

    Engine::GameObject* canvasObject = nullptr;
    Engine::Canvas* canvas = nullptr;
    Engine::EventSystem* events = nullptr;
};

}  // namespace Testing
