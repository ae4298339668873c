// Automation ids for list rows, which are pooled and recycled: a row is "<prefix>/<index>" and its
// named parts "<prefix>/<index>/<part>", where the index is the row's data index (from `index`) or,
// without one, its position among the active rows of its container. Rows that are pooled, hidden
// or scrolled or slid out of their viewport carry no id, so a lookup finds only what is shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/scene.h"

namespace Orbelle {

class RowAutomationIds : public Engine::Component {
  public:
    std::string prefix;
    // Descendants (by object name) that get ids of their own.
    std::vector<std::string> parts;
    // The row's data index; none: its place among its container's active rows.
    std::function<int()> index;

    // Gives every row in the scene its current ids (before a script looks an element up).
    static void RefreshAll(const Engine::Scene& scene);
    void Refresh();

  protected:
    void Update() override { Refresh(); }
    void OnDisable() override { Clear(); }

  private:
    int SiblingRowIndex() const;
    // Inside the viewport (the nearest clipping ancestor) when there is one.
    bool IsInView() const;
    void Apply(const std::string& base);
    void Clear() { Apply({}); }
};

}  // namespace Orbelle
