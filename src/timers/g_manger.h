// The daily allowance of level completions that earn diamonds while the daily limit is in force:
// counts them as "LevelComplete_" and closes earning at the maximum; TimerManger renews it.
//
// The newest instance wins (the older one's object is destroyed) and is kept across scene loads.
//
// The scene provides: `maxLevelComplete` and `GameLeftText` (may be null).
//
// Decisions:
//  - A stored count that is not an int, or is negative, is logged and counted as 0; the stored
//    value stays until the next completion or renewal writes over it.
//  - The count stops at the largest int rather than wrapping.
//  - Every write of the count flushes the preference store, so a crash keeps it.
#pragma once

#include "engine/component.h"
#include "framework/ui_component.h"

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

class GManger : public Engine::Component {
  public:
    static constexpr const char* kLevelCompleteKey = "LevelComplete_";

    // The instance in use: the newest.
    static inline GManger* GM = nullptr;

    // Diamonds may be earned today.
    bool canEarn = true;
    // Earning completions counted in the current window.
    int levelComplete = 0;
    int maxLevelComplete = 10;
    // Shows "count/max", every frame.
    Engine::Text* GameLeftText = nullptr;

    // Counts one earning completion, stores it, and closes earning at the maximum.
    void AddLevelComplete();
    // Renews the allowance: count 0, stored, earning open.
    void ResetLevelComplete();
    bool CanEarn() const { return canEarn; }
    void SetcanEarn(bool isit) { canEarn = isit; }
    // The count has reached the maximum.
    bool isCompleteLevels() const { return levelComplete >= maxLevelComplete; }
    // Shows a hidden panel, hides a shown one (for buttons); null does nothing.
    void OpenAndClose_Panel(Engine::GameObject* panel);

    // The registration ends with the object, also when it is freed without its hooks.
    ~GManger() override;

  protected:
    void Awake() override;
    // Reads the count; earning is open while it is below the maximum.
    void Start() override;
    void Update() override;
    void OnDestroy() override;

  private:
    Tavik::GuardedSetting<Engine::Text> labelGuard;
};
