// Named bool parameters that drive an element's looks (the renderer or a component reads them);
// a stand-in for a state machine where the game only ever sets flags.
#pragma once

#include <map>
#include <string>

#include "engine/component.h"

namespace Engine {

class Animator : public Component {
  public:
    void SetBool(const std::string& name, bool value) { parameters[name] = value; }
    // False for a parameter never set.
    bool GetBool(const std::string& name) const {
        auto it = parameters.find(name);
        return it != parameters.end() && it->second;
    }
    bool HasParameter(const std::string& name) const { return parameters.contains(name); }
    const std::map<std::string, bool>& Parameters() const { return parameters; }

  private:
    std::map<std::string, bool> parameters;
};

}  // namespace Engine
