// The offer wall's taken list and its rows.
#include "rewards/offer_system.h"

#include <climits>

#include "engine/automation_id.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/services.h"
#include "rewards/button_offer_system.h"

namespace {

// "c,b,a," → {"c", "b", "a", ""}: every piece, the empty last one included.
std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            // The rest after the last comma is always added, so an empty text gives one empty
            // piece and the result is never an empty list.
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

}  // namespace

// First step of a chain: the taken list is read, then the catalogue, then BuildRows filters one by
// the other. The catalogue is requested only from inside the answer, because rows built earlier
// would include offers already taken.
void OfferSystem::Getdata() {
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        return;
    }
    backend->GetUserData(
        this,
        [this](const std::map<std::string, Engine::UserDataRecord>& data) {
            auto stored = data.find("OfferSystem");
            if (stored != data.end()) {
                Names = stored->second.value;
                Names_2 = SplitAtCommas(Names);
            }
            // Also runs when the account has no stored list; the ids set in the scene then do the
            // filtering.
            updetTasks();
        },
        [](const Engine::PlayFabError& error) {
            Engine::Log::Info("error");
            Engine::Log::Warning("[OfferSystem] user data: " + error.GenerateErrorReport());
        });
}

void OfferSystem::updetTasks() {
    Engine::Log::Info("updetTasks");
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        return;
    }
    backend->GetCatalogItems(
        "Tasks", this, [this](const std::vector<Engine::CatalogItem>& items) { BuildRows(items); },
        [](const Engine::PlayFabError& error) {
            Engine::Log::Warning("[OfferSystem] catalogue: " + error.GenerateErrorReport());
        });
}

void OfferSystem::BuildRows(const std::vector<Engine::CatalogItem>& items) {
    if (!button || !T) {
        Engine::Log::Warning("[OfferSystem] no row template or parent; the wall stays empty");
        return;
    }
    for (const Engine::CatalogItem& item : items) {
        bool taken = false;
        for (const std::string& name : Names_2) {
            // Whole ids are compared, so an id that is merely part of another does not hide it.
            // The empty piece after the last comma matches no item that has an id.
            taken = taken || name == item.itemId;
        }
        if (taken) {
            continue;
        }
        auto price = item.virtualCurrencyPrices.find("LC");
        // The range is checked on the wider price before the cast to int below, which would
        // otherwise change a value that does not fit.
        if (price == item.virtualCurrencyPrices.end() || price->second < 0 ||
            price->second > INT_MAX) {
            Engine::Log::Warning("[OfferSystem] the offer \"" + item.itemId +
                                 "\" has no usable \"LC\" price; it is left out");
            continue;
        }
        Engine::GameObject* row = GetScene()->Instantiate(button, T);
        auto* view = row->GetComponent<ButtonOfferSystem>();
        if (!view) {
            Engine::Log::Warning("[OfferSystem] the row template has no ButtonOfferSystem");
            // The half-made row is removed, and the loop ends instead of going on, since every
            // further row would come from the same template.
            Engine::Scene::Destroy(row);
            return;
        }
        if (!automationPrefix.empty()) {
            std::string base = automationPrefix + "/offer/" + item.itemId;
            Engine::SetAutomationId(*row, base);
            view->TagParts(base);
        }
        // The offer takes its link from the item's description and its reward from the price
        // checked above.
        view->setup(offer(item.itemId, item.displayName, item.itemImageUrl, item.description,
                          static_cast<int>(price->second)));
    }
}

void OfferSystem::Senddata(const std::string& Name) {
    // Each id brings its own comma, so "b,a," and a new "c" give "c,b,a,". The whole text is
    // written back as one value, so `Names` must already hold the stored list when this is called.
    // `Names_2` and the rows on show are not changed.
    Names = Name + "," + Names;
    Engine::BackendClient* backend = GetServices().backend;
    if (!backend) {
        return;
    }
    backend->UpdateUserData(
        {{"OfferSystem", Names}}, "Private", this, [](const Engine::BackendClient::Empty&) {},
        [](const Engine::PlayFabError& error) {
            // `Names` keeps the id even when the write fails, so the next successful write carries
            // it too.
            Engine::Log::Warning("[OfferSystem] the taken list was not written: " +
                                 error.GenerateErrorReport());
        });
}
