// The news store: the title's three newest news items, read after the login, shown on the news
// panel.
//
// The scene provides: optionally `rows` with their `titles` and `bodies` labels (one per item,
// newest first); rows without an item are hidden.
#pragma once

#include <vector>

#include "engine/backend_client.h"
#include "engine/component.h"

namespace Engine {
class GameObject;
class Text;
}  // namespace Engine

class NotificationsSystem : public Engine::Component {
  public:
    static constexpr int kCount = 3;

    // The items of the last successful fetch, newest first.
    std::vector<Engine::TitleNewsItem> news;
    std::vector<Engine::GameObject*> rows;
    std::vector<Engine::Text*> titles;
    std::vector<Engine::Text*> bodies;

    // Fetches the newest kCount items; errors are logged and change nothing.
    void GetNotification();

  private:
    void ShowNews();
};
