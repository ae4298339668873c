// The driver's device commands: typing into a field (`type`), and what the device opened, shared
// and holds on its clipboard (`print url`, `print share`, `print clipboard`).
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Orbelle::Automation {

class ScriptDriver;

class DeviceCommands {
  public:
    explicit DeviceCommands(ScriptDriver& driver) : d(driver) {}

    static bool Handles(const std::string& command);
    static bool Prints(const std::string& what);
    // Throws ScriptError for a bad line.
    void Execute(const std::vector<std::string>& words);
    void Print(const std::vector<std::string>& words);

    // `text` with every "@account:DEVICE" replaced by `accountIdFor(DEVICE)`; a device name runs
    // to the next space or quote. Throws ScriptError for an empty device name.
    static std::string ExpandAccounts(
        const std::string& text, const std::function<std::string(const std::string&)>& accountIdFor);

  private:
    void Type(const std::vector<std::string>& words);

    ScriptDriver& d;
};

}  // namespace Orbelle::Automation
