// The ad commands of the automation driver, played against the built-in test network.
#include "app/automation/ad_commands.h"

#include <ostream>

#include "ads/test_ad_network.h"
#include "app/automation/script_driver.h"
#include "app/automation/script_outcomes.h"
#include "app/game_app.h"

namespace Orbelle::Automation {

// Carries out the script's ad commands by finding the test network in the scene and calling it
// directly, without going through the buttons on the card. The network is looked up again for
// every command and no pointer is kept, so a scene rebuilt between two script lines does no harm.
// A bad line or a missing network ends in a ScriptError.
TestAdNetwork& AdCommands::Network() {
    auto* network = d.app->GetScene().FindObjectOfType<TestAdNetwork>();
    if (!network) {
        throw ScriptError{"the game has no test ad network"};
    }
    return *network;
}

// Reads w[0] before any word count is checked, so the list must not be empty.
void AdCommands::Execute(const std::vector<std::string>& w) {
    TestAdNetwork& network = Network();
    if (w[0] == "ad") {
        NeedWords(w, 2, 2, "ad watch|close|click");
        // Comes before the action word is examined, so a misspelt action with no ad on screen
        // reports the missing ad.
        if (!network.ShownFormat()) {
            throw ScriptError{"no full-screen ad is shown"};
        }
        if (w[1] == "watch") {
            network.WatchShownAd();
        } else if (w[1] == "close") {
            network.CloseShownAd();
        } else if (w[1] == "click") {
            network.ClickShownAd();
        } else {
            throw ScriptError{"unknown ad action '" + w[1] + "': want watch, close or click"};
        }
        // Lets the game run one frame, so the next script line sees the result of the action. The
        // `ads` settings below run no frame.
        d.RunFrames(1);
        return;
    }
    // The loose count makes w[1] and w[2] readable; each branch then demands its exact number of
    // words before it reads further.
    NeedWords(w, 3, 4, "ads fill on|off or ads fail load|display CODE");
    if (w[1] == "fill") {
        NeedWords(w, 3, 3, "ads fill on|off");
        if (w[2] != "on" && w[2] != "off") {
            throw ScriptError{"bad fill '" + w[2] + "': want on or off"};
        }
        network.SetFill(w[2] == "on");
    } else if (w[1] == "fail") {
        NeedWords(w, 4, 4, "ads fail load|display CODE");
        // Parsed before the load or display word is checked, so with both wrong the message is
        // about the code.
        std::optional<AdErrorCode> code = ParseAdErrorCode(w[3]);
        if (!code) {
            throw ScriptError{"unknown ad error code '" + w[3] +
                              "': want a name such as NoFill or its value such as 204"};
        }
        if (w[2] == "load") {
            network.FailLoads(*code);
        } else if (w[2] == "display") {
            network.FailDisplays(*code);
        } else {
            throw ScriptError{"bad failure '" + w[2] + "': want load or display"};
        }
    } else {
        throw ScriptError{"unknown ads setting '" + w[1] + "': want fill or fail"};
    }
}

void AdCommands::Print(const std::vector<std::string>& w) {
    NeedWords(w, 2, 2, "print ads");
    for (const std::string& line : Network().TakeEventLines()) {
        d.out << line << '\n';
    }
}

}  // namespace Orbelle::Automation
