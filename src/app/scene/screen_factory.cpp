// The game's screen transitions and progress-manager listeners.
#include "app/scene/screen_factory.h"

namespace Orbelle {

// Gives a screen the same 0.2 ease-out fade for showing and hiding, and turns progress-manager
// methods into click listeners.
void ConfigureScreenTransitions(Tavik::Screen& screen) {
    for (Tavik::Screen::TransitionInfo* info : {&screen.showTransition, &screen.hideTransition}) {
        info->animate = true;
        info->animationType = Tavik::Screen::TransitionInfo::Type::Fade;
        info->animationDuration = 0.2f;
        info->animationStyle = Tavik::UIAnimation::Style::EaseOut;
    }
}

std::function<void()> CallGameManager(void (Tavik::Lintra::GameManager::*method)()) {
    return [method] {
        // The manager is looked up at each call, so listeners can be made before it exists;
        // without one the click does nothing.
        if (auto* manager = Tavik::Lintra::GameManager::Instance()) {
            (manager->*method)();
        }
    };
}

}  // namespace Orbelle
