// The news fetch and the news panel's rows.
#include "rewards/notifications_system.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/services.h"
#include "engine/ui/text.h"

// Fetches the news into `news` and lays it out over the scene's rows; only a successful answer
// replaces the list and redraws.
void NotificationsSystem::GetNotification() {
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        return;
    }
    backend->GetTitleNews(
        kCount, this,
        [this](const std::vector<Engine::TitleNewsItem>& items) {
            news = items;
            ShowNews();
        },
        [](const Engine::PlayFabError& error) {
            Engine::Log::Warning("[NotificationsSystem] news: " + error.GenerateErrorReport());
        });
}

void NotificationsSystem::ShowNews() {
    // Rows set the pace: with 3 rows and 2 items, the third row is hidden and its labels emptied.
    // The label lists may be shorter than `rows`, hence the separate bounds checks.
    for (size_t i = 0; i < rows.size(); ++i) {
        bool shown = i < news.size();
        if (rows[i]) {
            rows[i]->SetActive(shown);
        }
        if (i < titles.size() && titles[i]) {
            titles[i]->text = shown ? news[i].title : "";
        }
        if (i < bodies.size() && bodies[i]) {
            bodies[i]->text = shown ? news[i].body : "";
        }
    }
}
