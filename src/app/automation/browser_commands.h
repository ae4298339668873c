// The driver's browser side: `print url` (the URLs the device opened) and `browser approve|deny`
// (the player answers the last opened ZBD authorize page; its redirect comes back as a deep link).
#pragma once

#include <string>
#include <vector>

namespace Orbelle::Automation {

class ScriptDriver;

class BrowserCommands {
  public:
    explicit BrowserCommands(ScriptDriver& driver) : d(driver) {}

    static bool Handles(const std::string& command) { return command == "browser"; }
    static bool Prints(const std::string& what) { return what == "url"; }
    // Throws ScriptError for a bad line, or when the page gives no redirect to follow.
    void Execute(const std::vector<std::string>& words);
    void Print(const std::vector<std::string>& words);

  private:
    // The last authorize page the device opened in this run, also one already printed, at the
    // current backend's address when it was opened under an earlier start's.
    std::string LastAuthorizeUrl();

    ScriptDriver& d;
};

}  // namespace Orbelle::Automation
