// The offer wall: after the login it reads which offers this account took (user data
// "OfferSystem"), then lists the other offers of the "Tasks" catalogue as rows.
//
// The scene provides: `button` (the row template: its root carries a ButtonOfferSystem), `T` (the
// rows' parent), `Names_2` (ids always left out; replaced by the stored list when one exists).
//
// Decisions:
//  - "OfferSystem" is written Private: only the player's own account reads which offers it took.
//  - A catalogue item without an "LC" price (or one past an int) is left out, with a warning: it
//    has no reward to show or pay.
//  - Each row gets the automation id "<automationPrefix>/offer/<ItemId>" (prefix a setting).
#pragma once

#include <string>
#include <vector>

#include "engine/backend_client.h"
#include "engine/component.h"
#include "engine/scene.h"
#include "rewards/offer.h"

namespace Engine {
class GameObject;
}

class OfferSystem : public Engine::Component {
  public:
    Engine::Template button;
    Engine::GameObject* T = nullptr;
    // The stored list of taken ids, newest first, each followed by ",".
    std::string Names;
    std::vector<std::string> Names_2;
    // Rows are tagged "<automationPrefix>/offer/<ItemId>" when set.
    std::string automationPrefix;

    // Reads the taken list, then updetTasks(); a read error logs "error" and builds nothing.
    void Getdata();
    // Reads the catalogue and builds a row for each offer not in `Names_2`, in catalogue order.
    void updetTasks();
    // Records one more taken id, newest first.
    void Senddata(const std::string& Name);

  private:
    void BuildRows(const std::vector<Engine::CatalogItem>& items);
};
