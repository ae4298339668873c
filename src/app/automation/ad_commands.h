// The driver's ad commands: the shown full-screen ad (`ad watch|close|click`), the test network's
// behaviour (`ads fill on|off`, `ads fail load|display CODE`) and `print ads`.
#pragma once

#include <string>
#include <vector>

class TestAdNetwork;

namespace Orbelle::Automation {

class ScriptDriver;

class AdCommands {
  public:
    explicit AdCommands(ScriptDriver& driver) : d(driver) {}

    static bool Handles(const std::string& command) { return command == "ad" || command == "ads"; }
    static bool Prints(const std::string& what) { return what == "ads"; }
    // Throws ScriptError for a bad line, or for `ad …` while no full-screen ad shows.
    void Execute(const std::vector<std::string>& words);
    void Print(const std::vector<std::string>& words);

  private:
    TestAdNetwork& Network();

    ScriptDriver& d;
};

}  // namespace Orbelle::Automation
