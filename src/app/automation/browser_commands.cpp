// `print url` and `browser approve|deny`.
#include "app/automation/browser_commands.h"

#include <ostream>

#include "app/automation/online_commands.h"
#include "app/automation/script_driver.h"
#include "app/automation/script_outcomes.h"
#include "app/game_app.h"
#include "services/browser_request.h"

namespace Orbelle::Automation {

// Plays the player's side of the browser login: it finds the newest authorize page the device
// opened, fetches it with the decision added, and delivers the redirect as a deep link. The page
// and the backend address seen with it are kept in the driver, so they survive the clearing of the
// opened URLs. When the backend has since moved, say from port 4001 to 4002, the old address at
// the front is swapped for the new one.
std::string BrowserCommands::LastAuthorizeUrl() {
    std::string base = d.app->Online().Endpoints().backendUrl;
    for (auto it = d.device->openedUrls.rbegin(); it != d.device->openedUrls.rend(); ++it) {
        if (it->find("/oauth2/authorize?") != std::string::npos) {
            d.lastAuthorizeUrl = *it;
            d.lastAuthorizeBase = base;
            break;
        }
    }
    // The sandbox stands for a ZBD that outlives the app: after a restart or kill the embedded
    // backend (and its sandbox) listens on a new port, where the page is asked.
    const std::string& was = d.lastAuthorizeBase;
    // The added slash makes the whole address match, so one ending in port 80 is not taken for the
    // start of one on port 8080.
    if (!was.empty() && !base.empty() && d.lastAuthorizeUrl.rfind(was + "/", 0) == 0) {
        return base + d.lastAuthorizeUrl.substr(was.size());
    }
    return d.lastAuthorizeUrl;
}

void BrowserCommands::Print(const std::vector<std::string>& w) {
    NeedWords(w, 2, 2, "print url");
    // Called for its side effect: it stores the newest authorize page before the list is cleared
    // below, so a later `browser approve` still finds it.
    LastAuthorizeUrl();
    std::string base = d.app->Online().Endpoints().backendUrl;
    for (const std::string& url : d.device->openedUrls) {
        d.out << "url " << OnlineCommands::DisplayedUrl(url, base) << '\n';
    }
    d.device->openedUrls.clear();
}

void BrowserCommands::Execute(const std::vector<std::string>& w) {
    NeedWords(w, 2, 2, "browser approve|deny");
    if (w[1] != "approve" && w[1] != "deny") {
        throw ScriptError{"usage: browser approve|deny"};
    }
    std::string page = LastAuthorizeUrl();
    if (page.empty()) {
        throw ScriptError{"browser " + w[1] + ": no ZBD authorize page was opened"};
    }
    // The decision can be joined with `&` because only URLs already holding a `?` are accepted as
    // authorize pages.
    Services::BrowserAnswer answer = Services::FetchPageOnce(page + "&decision=" + w[1]);
    if (answer.status == 0) {
        throw ScriptError{"browser " + w[1] + ": the page did not answer: " + answer.error};
    }
    // Only a 3xx answer with a location is useful, as that location becomes the deep link.
    if (answer.status < 300 || answer.status > 399 || !answer.location) {
        throw ScriptError{"browser " + w[1] + ": the page answered " +
                          std::to_string(answer.status) + " without a redirect"};
    }
    d.device->DeliverDeepLink(*answer.location);
}

}  // namespace Orbelle::Automation
