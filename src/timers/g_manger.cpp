// The daily earning allowance.
#include "timers/g_manger.h"

#include <climits>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/scene.h"
#include "engine/services.h"
#include "engine/ui/text.h"

// Keeps a stored count of completions and derives from it whether earning is open. Start loads the
// count, AddLevelComplete raises and stores it until the maximum closes earning, and
// ResetLevelComplete reopens it. Other code reaches the newest instance through GM, which an
// instance clears on its way out only if it is still the one registered.
void GManger::Awake() {
    if (GM && GM != this) {
        Engine::Scene::Destroy(GM->GetGameObject());
    }
    // Set after Destroy, so it holds whether the older instance's OnDestroy runs at once and
    // clears GM, or later and finds another instance there.
    GM = this;
    GetScene()->DontDestroyOnLoad(GetGameObject());
}

void GManger::Start() {
    const Engine::PreferenceStore& prefs = *GetServices().prefs;
    levelComplete = 0;
    if (prefs.HasKey(kLevelCompleteKey)) {
        // Two fallbacks tell a string from a stored int.
        int stored = prefs.GetInt(kLevelCompleteKey, -1);
        // A stored 7 passes the first test. A stored -1 gives -1 both times, so it is an int,
        // refused below as negative. A string gives -1, then -2.
        bool isInt = stored != -1 || prefs.GetInt(kLevelCompleteKey, -2) == -1;
        if (!isInt || stored < 0) {
            Engine::Log::Error(std::string("[GManger] the stored \"") + kLevelCompleteKey +
                               "\" is " + (isInt ? "negative" : "not an int") +
                               "; counting from 0");
        } else {
            levelComplete = stored;
        }
    }
    canEarn = levelComplete < maxLevelComplete;
}

void GManger::Update() {
    if (Engine::Text* label = labelGuard.Resolve(GameLeftText)) {
        label->text = std::to_string(levelComplete) + "/" + std::to_string(maxLevelComplete);
    }
}

void GManger::OnDestroy() {
    if (GM == this) {
        GM = nullptr;
    }
}

void GManger::AddLevelComplete() {
    if (levelComplete < INT_MAX) {
        ++levelComplete;
    }
    // Flushed at once: a crash must not give back a counted completion.
    GetServices().prefs->SetInt(kLevelCompleteKey, levelComplete);
    GetServices().prefs->Flush();
    if (levelComplete >= maxLevelComplete) {
        canEarn = false;
    }
}

void GManger::ResetLevelComplete() {
    levelComplete = 0;
    GetServices().prefs->SetInt(kLevelCompleteKey, 0);
    GetServices().prefs->Flush();
    canEarn = true;
}

void GManger::OpenAndClose_Panel(Engine::GameObject* panel) {
    if (panel) {
        panel->SetActive(!panel->ActiveSelf());
    }
}

GManger::~GManger() {
    if (GM == this) {
        GM = nullptr;
    }
}
