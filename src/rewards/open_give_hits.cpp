// The hints panel's opener.
#include "rewards/open_give_hits.h"

#include "engine/game_object.h"

// Shows the hints panel, if the scene still has it.
void OpenGiveHits::OpenGiveHitsPannel() {
    if (Engine::GameObject* panel = panelGuard.Resolve(newPannel)) {
        panel->SetActive(true);
    }
}
