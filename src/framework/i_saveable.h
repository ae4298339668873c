// What a component implements to have a section of its own in the save file.
#pragma once

#include <memory>
#include <string>

#include "framework/save_value.h"

namespace Tavik {

class ISaveable {
  public:
    virtual ~ISaveable() = default;

    // The name of this component's section in the file; fixed for the component's life.
    virtual std::string SaveId() const = 0;
    // A fresh snapshot of the state to keep; called each time the file is written.
    virtual SaveMap Save() = 0;

    // Expires when this saveable is destroyed, so the save manager never calls a freed one.
    std::weak_ptr<void> SaveableLifeToken() const { return saveableLife; }

  protected:
    ISaveable() = default;
    // A copy is another saveable with a life of its own.
    ISaveable(const ISaveable& /*other*/) : saveableLife(std::make_shared<int>(0)) {}
    ISaveable& operator=(const ISaveable& /*other*/) { return *this; }

  private:
    std::shared_ptr<int> saveableLife = std::make_shared<int>(0);
};

}  // namespace Tavik
