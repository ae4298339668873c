// The driver's online commands: world time (`elapse`), the network (`net …`, `settle`,
// `print net`) and the embedded backend (`print server`, `server …`).
#pragma once

#include <string>
#include <vector>

namespace Orbelle::Automation {

class ScriptDriver;

class OnlineCommands {
  public:
    explicit OnlineCommands(ScriptDriver& driver) : d(driver) {}

    static bool Handles(const std::string& command);
    static bool Prints(const std::string& what);
    // Throws ScriptError for a bad line.
    void Execute(const std::vector<std::string>& words);
    void Print(const std::vector<std::string>& words);
    // Runs frames until no request is in flight and no answer is waiting; a ScriptError after 30 s
    // of game time.
    void Settle();

    // A URL as `print net` shows it: the backend's base as "<backend>", secret query values "***".
    static std::string DisplayedUrl(const std::string& url, const std::string& backendBase);

  private:
    void Net(const std::vector<std::string>& words);
    void Server(const std::vector<std::string>& words);
    std::string ServerAccountJson();

    ScriptDriver& d;
};

}  // namespace Orbelle::Automation
