// Typing, sharing and the clipboard in scripted runs.
#include "app/automation/device_commands.h"

#include <ostream>

#include "app/automation/online_commands.h"
#include "app/automation/scene_probe.h"
#include "app/automation/script_driver.h"
#include "app/automation/script_outcomes.h"
#include "app/game_app.h"
#include "app/scene/row_automation_ids.h"
#include "backend/backend_server.h"
#include "engine/automation_id.h"
#include "engine/ui/input_field.h"

namespace Orbelle::Automation {
namespace {

using Words = std::vector<std::string>;

// Lets a script type into input fields and print what the device opened, shared or holds on its
// clipboard. Typed text first passes through ExpandAccounts, which swaps account markers for ids
// from the embedded backend. Typing goes through the field's own select, set and end calls and
// then runs a frame. Printing an opened or shared list also empties it, so each entry is reported
// once.
constexpr const char* kAccountMarker = "@account:";

// Shared texts may hold line breaks; each print stays one line.
std::string OneLine(const std::string& text) {
    std::string shown;
    for (char c : text) {
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\\') {
            // Backslashes are doubled so the output stays unambiguous: a line break prints as \n,
            // while a backslash followed by the letter n prints as \\n.
            shown += "\\\\";
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

// Copies the text between markers and resumes after each device name. In `id @account:dev1 ok` the
// marker is found at 3, the name runs from 12 up to 16, and copying goes on from 16.
std::string DeviceCommands::ExpandAccounts(
    const std::string& text, const std::function<std::string(const std::string&)>& accountIdFor) {
    std::string expanded;
    const std::string marker = kAccountMarker;
    size_t at = 0;
    while (true) {
        size_t found = text.find(marker, at);
        if (found == std::string::npos) {
            return expanded + text.substr(at);
        }
        expanded += text.substr(at, found - at);
        size_t nameStart = found + marker.size();
        size_t nameEnd = text.find_first_of(" \t\"", nameStart);
        // A name at the very end of the text has no delimiter after it, so it runs to the end.
        if (nameEnd == std::string::npos) {
            nameEnd = text.size();
        }
        std::string device = text.substr(nameStart, nameEnd - nameStart);
        if (device.empty()) {
            throw ScriptError{"@account: needs a device id after it"};
        }
        // The inserted id is not searched again, because the scan goes on in the original text.
        expanded += accountIdFor(device);
        at = nameEnd;
    }
}

bool DeviceCommands::Handles(const std::string& command) {
    return command == "type";
}

bool DeviceCommands::Prints(const std::string& what) {
    return what == "share" || what == "clipboard" || what == "url";
}

void DeviceCommands::Execute(const Words& w) {
    Type(w);
}

void DeviceCommands::Type(const Words& w) {
    NeedWords(w, 3, 3, "type ID \"TEXT\"");
    Engine::Scene& scene = d.app->GetScene();
    // Has to come before the lookup, which would otherwise search by row ids that may be out of
    // date.
    RowAutomationIds::RefreshAll(scene);
    Engine::GameObject* element = Engine::FindByAutomationId(scene, w[1]);
    if (!element) {
        throw ScriptError{"unknown automation id '" + w[1] + "'"};
    }
    auto* field = element->GetComponent<Engine::InputField>();
    if (!field) {
        throw ScriptError{"'" + w[1] + "' is not an input field"};
    }
    // A player could not type into a hidden field, so a script may not either.
    if (!IsVisible(*element)) {
        throw ScriptError{"'" + w[1] + "' is not shown"};
    }
    // The callback runs only when a marker is present, so plain text can be typed without an
    // embedded backend.
    std::string text = ExpandAccounts(w[2], [this](const std::string& device) {
        Backend::BackendServer* server = d.app->Online().EmbeddedServer();
        if (!server) {
            throw ScriptError{"@account:" + device + " needs the embedded backend"};
        }
        return server->AccountIdFor(device);
    });
    // As a player does it: focus the field, replace what it holds, and leave it.
    field->Select();
    field->SetText(text);
    field->EndEdit();
    // Gives the game one frame to react before the next script line.
    d.RunFrames(1);
}

// w[1] is read to build the usage text before the count is checked, so the caller must pass at
// least two words.
void DeviceCommands::Print(const Words& w) {
    NeedWords(w, 2, 2, "print " + w[1]);
    if (w[1] == "url") {
        // Random query values (code_challenge, state) and secrets never print as they are.
        for (const std::string& url : d.device->openedUrls) {
            d.out << "url " << OnlineCommands::DisplayedUrl(url, "") << '\n';
        }
        d.device->openedUrls.clear();
    } else if (w[1] == "share") {
        for (const std::string& text : d.device->sharedTexts) {
            d.out << "share " << OneLine(text) << '\n';
        }
        d.device->sharedTexts.clear();
    } else {
        // The clipboard is read and not cleared, so printing it twice gives the same line.
        d.out << "clipboard " << OneLine(d.device->Clipboard()) << '\n';
    }
}

}  // namespace Orbelle::Automation
