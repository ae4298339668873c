// The script interpreter: time, pointer and app commands, observations and checks.
#include "app/automation/script_driver.h"

#include <charconv>
#include <cmath>
#include <ostream>

#include "app/automation/ad_commands.h"
#include "app/automation/browser_commands.h"
#include "app/automation/device_commands.h"
#include "app/automation/online_commands.h"
#include "app/automation/scene_probe.h"
#include "app/automation/script_outcomes.h"
#include "app/game_app.h"
#include "app/scene/row_automation_ids.h"
#include "engine/automation_id.h"
#include "engine/content.h"
#include "engine/files.h"
#include "engine/game_object.h"
#include "engine/input/event_system.h"
#include "engine/prefs.h"
#include "platform/headless/headless_audio.h"
#include "puzzle/board_text.h"
#include "puzzle/game_event_manager.h"
#include "puzzle/game_grid.h"
#include "puzzle/game_manager.h"
#include "puzzle/grid_cell.h"
#ifdef ORBELLE_HAVE_SDL
#include "app/theme.h"
#include "platform/sdl/screenshot.h"
#endif

namespace Orbelle::Automation {
namespace {

using Words = std::vector<std::string>;
using Tavik::Lintra::CellPos;
using Tavik::Lintra::GameGrid;

// Ten years: far past any cooldown, and far from overflowing the clocks.
constexpr double kLongestClockStepSeconds = 315'360'000;
// Pointer positions are screen pixels; points well off the screen are allowed (a drag may leave
// it), but not so far that they stop being a float the input code can compare.
constexpr double kFarthestPointer = 1'000'000;

// Plays a script against a game that it starts itself, and reports 0 for success, 1 for a failed
// check and 2 for an error. Run splits the text into lines, starts the app and gives each line
// with words to Commands::Execute, which returns the index of the line to go on with. Commands act
// by queueing input or calling the app, and many then run frames so that the game responds.
// ScriptError and CheckFailure carry problems back to Run. The device, clocks, audio, network
// conditions, events and log belong to ScriptDriver and outlive the app, which `restart` and
// `kill` replace.
std::string Join(const Words& words, size_t from, const char* separator = " ") {
    std::string joined;
    for (size_t i = from; i < words.size(); ++i) {
        if (i > from) {
            joined += separator;
        }
        joined += words[i];
    }
    return joined;
}

}  // namespace

// Holds nothing but the reference to the driver, so whatever must last from one line to the next
// lives there. As a nested class it may use the driver's private members.
class ScriptDriver::Commands {
  public:
    explicit Commands(ScriptDriver& scriptDriver) : d(scriptDriver) {}

    // Runs the command at lines[index]; returns the index of the next line to run.
    size_t Execute(const std::vector<ScriptLine>& lines, size_t index) {
        // The line must have at least one word; Run skips empty lines before it calls this.
        const Words& w = lines[index].words;
        const std::string& command = w[0];
        if (command == "frames") {
            NeedWords(w, 2, 2, "frames N");
            int64_t n = ParseInteger(w[1], "frame count");
            if (n < 0) {
                throw ScriptError{"bad frame count '" + w[1] + "': want 0 or more"};
            }
            d.RunFrames(n);
        } else if (command == "wait") {
            NeedWords(w, 2, 2, "wait SECONDS");
            Wait(ParseNumber(w[1], "duration"));
        } else if (command == "down" || command == "drag" || command == "up") {
            NeedWords(w, 3, 4, command + " X Y [ID]");
            Pointer(command, {PointerCoordinate(w[1], "x"), PointerCoordinate(w[2], "y")},
                    PointerId(w, 3));
        } else if (command == "cell") {
            CellCommand(w);
        } else if (command == "path") {
            Path(w);
        } else if (command == "tap") {
            NeedWords(w, 2, 2, "tap ID");
            Tap(w[1]);
        } else if (command == "key") {
            NeedWords(w, 2, 2, "key back");
            if (w[1] != "back") {
                throw ScriptError{"unknown key '" + w[1] + "': only back is known"};
            }
            Push(Engine::InputEvent::Back());
            // One frame gives the game its turn to read the queue before the next script line
            // runs.
            d.RunFrames(1);
        } else if (command == "pause" || command == "resume") {
            NeedWords(w, 1, 1, command);
            d.app->Pause(command == "pause");
        } else if (command == "restart" || command == "kill") {
            NeedWords(w, 1, 1, command);
            // `restart` goes through the app's teardown and `kill` leaves it out; the start that
            // follows is the same for both.
            d.StopApp(command == "restart");
            std::string why;
            if (!d.StartApp(why)) {
                throw ScriptError{"the game could not start again: " + why};
            }
        } else if (command == "start") {
            NeedWords(w, 3, 3, "start PACK_ID INDEX");
            StartLevel(w[1], ParseInteger(w[2], "level index"));
        } else if (command == "deeplink") {
            NeedWords(w, 2, 2, "deeplink URL");
            d.device->DeliverDeepLink(w[1]);
        } else if (command == "clock") {
            NeedWords(w, 2, 2, "clock +SECONDS");
            // The sign is required and then cut off: "+5" is read as 5, while "+-5" is read as -5
            // and refused below.
            if (w[1].empty() || w[1][0] != '+') {
                throw ScriptError{"bad clock step '" + w[1] + "': want +SECONDS"};
            }
            double seconds = ParseNumber(w[1].substr(1), "clock step");
            if (seconds < 0 || seconds > kLongestClockStepSeconds) {
                throw ScriptError{"bad clock step '" + w[1] +
                                  "': want +0 to +315360000 seconds (ten years)"};
            }
            d.app->AdvanceDeviceClock(seconds);
        } else if (BrowserCommands::Handles(command)) {
            BrowserCommands(d).Execute(w);
        } else if (OnlineCommands::Handles(command)) {
            // Wrapped because these commands reach the embedded backend's store, whose exceptions
            // would otherwise get past Run's two handlers.
            Guarded([&] { OnlineCommands(d).Execute(w); });
        } else if (DeviceCommands::Handles(command)) {
            Guarded([&] { DeviceCommands(d).Execute(w); });
        } else if (AdCommands::Handles(command)) {
            AdCommands(d).Execute(w);
        } else if (command == "print") {
            NeedWords(w, 2, 4, "print WHAT …");
            Print(w);
        } else if (command == "expect") {
            // SIZE_MAX means no upper limit, as event and popup checks take a varying number of
            // words.
            NeedWords(w, 2, SIZE_MAX, "expect WHAT …");
            // Expect gives its own next index, because a board or lines check also takes up the
            // rows below it.
            return Expect(lines, index);
        } else {
            throw ScriptError{"unknown command '" + command + "'"};
        }
        return index + 1;
    }

  private:
    Engine::Scene& Scene() { return d.app->GetScene(); }

    // A failing store behind the embedded backend stops the script with its reason.
    template <typename Action>
    static void Guarded(Action action) {
        try {
            action();
        } catch (const ScriptError&) {
            // Passed on unchanged, so that Run can still tell a script error from a failed check.
            // These handlers must stay ahead of the general one, which would relabel anything
            // derived from std::exception.
            throw;
        } catch (const CheckFailure&) {
            throw;
        } catch (const std::exception& e) {
            throw ScriptError{std::string("the embedded backend failed: ") + e.what()};
        }
    }

    // `at` is where the optional id would stand. "down 10 20" has 3 words, so index 3 is missing
    // and pointer 0 is used; "down 10 20 2" gives pointer 2.
    static int PointerId(const Words& w, size_t at) {
        if (w.size() <= at) {
            return 0;
        }
        // The range is checked on the 64-bit value, before it is narrowed to int.
        int64_t id = ParseInteger(w[at], "pointer id");
        if (id < 0 || id > 1000) {
            throw ScriptError{"bad pointer id '" + w[at] + "': want 0 to 1000"};
        }
        return static_cast<int>(id);
    }

    void Push(const Engine::InputEvent& event) {
        // Looked up for each event, since the scene is replaced whenever the app starts again.
        auto* eventSystem = Scene().FindObjectOfType<Engine::EventSystem>();
        if (!eventSystem) {
            throw ScriptError{"the scene has no event system"};
        }
        eventSystem->Queue().Push(event);
    }

    static float PointerCoordinate(const std::string& text, const char* what) {
        // The range is checked as a double, before the cast to float can lose anything.
        double value = ParseNumber(text, what);
        if (value < -kFarthestPointer || value > kFarthestPointer) {
            throw ScriptError{std::string("bad ") + what + " '" + text +
                              "': want -1000000 to 1000000 pixels"};
        }
        return static_cast<float>(value);
    }

    // Sends one event and runs one frame, so a press, its drags and its release reach the game in
    // separate frames. Callers have already checked the kind; whatever isn't "down" or "drag" is
    // taken as a release.
    void Pointer(const std::string& kind, Engine::Vector2 at, int id) {
        if (kind == "down") {
            Push(Engine::InputEvent::Down(id, at));
        } else if (kind == "drag") {
            Push(Engine::InputEvent::Move(id, at));
        } else {
            Push(Engine::InputEvent::Up(id, at));
        }
        d.RunFrames(1);
    }

    void Wait(double seconds) {
        // A day of frames is far more than any scenario needs.
        if (seconds < 0 || seconds > 86400) {
            throw ScriptError{"bad duration: want 0 to 86400 seconds"};
        }
        int64_t target = Engine::GameClock::SecondsToTicks(seconds);
        // At least one tick, because the division below would fail on a step that rounds to 0.
        int64_t frame = std::max<int64_t>(1, Engine::GameClock::SecondsToTicks(d.options.frameDt));
        // Rounds up, so the wait isn't shorter than asked: 10 ticks with frames of 4 give (10 + 3)
        // / 4 = 3 frames. A wait of 0 runs none.
        d.RunFrames((target + frame - 1) / frame);
    }

    GameGrid& BoardWithLevel() {
        GameGrid* board = Board();
        // An empty grid means that the board object exists but no level has been laid out on it.
        if (!board || board->Grid().empty()) {
            throw ScriptError{"no level is set up on the board"};
        }
        return *board;
    }

    // Pointer commands by cell aim at the board the player sees.
    GameGrid& ShownBoard() {
        GameGrid& board = BoardWithLevel();
        if (CurrentScreenId() != "game") {
            throw ScriptError{"the game screen is not shown"};
        }
        return board;
    }

    // Checks the cell and gives its screen point. Pointer commands also require the game screen to
    // be showing; with forPointer false a board with a level is enough, which lets observations
    // work from other screens.
    Engine::Vector2 CellCenter(const std::string& rowText, const std::string& colText,
                               bool forPointer = true) {
        GameGrid& board = forPointer ? ShownBoard() : BoardWithLevel();
        int64_t row = ParseInteger(rowText, "row");
        int64_t col = ParseInteger(colText, "column");
        // Compared as 64-bit numbers, so a huge row or column is refused here and the casts to
        // int32_t below can't change the value.
        if (row < 0 || col < 0 || row >= board.GridRows() || col >= board.GridCols()) {
            throw ScriptError{"cell " + rowText + " " + colText + " is outside the " +
                              std::to_string(board.GridRows()) + "x" +
                              std::to_string(board.GridCols()) + " board"};
        }
        return board.CellCenterOnScreen(
            CellPos(static_cast<int32_t>(row), static_cast<int32_t>(col)));
    }

    void CellCommand(const Words& w) {
        NeedWords(w, 4, 5, "cell down|drag|up R C [ID]");
        if (w[1] != "down" && w[1] != "drag" && w[1] != "up") {
            throw ScriptError{"usage: cell down|drag|up R C [ID]"};
        }
        Pointer(w[1], CellCenter(w[2], w[3]), PointerId(w, 4));
    }

    void Path(const Words& w) {
        // The words after the command must form whole pairs, with at least one pair: "path 0 0 0
        // 1" has 5 words, hence 4 numbers and 2 cells.
        if (w.size() < 3 || (w.size() - 1) % 2 != 0) {
            throw ScriptError{"usage: path R C R C … (whole row, column pairs)"};
        }
        std::vector<Engine::Vector2> points;
        // All cells are resolved before the first press. A bad cell therefore throws while no
        // pointer is down, and the gesture isn't left half done.
        for (size_t i = 1; i < w.size(); i += 2) {
            points.push_back(CellCenter(w[i], w[i + 1]));
        }
        Pointer("down", points.front(), 0);
        for (size_t i = 1; i < points.size(); ++i) {
            Pointer("drag", points[i], 0);
        }
        // Released on the last cell. With a single cell the path is a press and release in place.
        Pointer("up", points.back(), 0);
    }

    Engine::GameObject& Element(const std::string& id) {
        // Row ids are brought up to date before each lookup, as the rows may have changed since
        // the last command. Use the returned reference before more frames run, because the game
        // may destroy the object in them.
        RowAutomationIds::RefreshAll(Scene());
        Engine::GameObject* element = Engine::FindByAutomationId(Scene(), id);
        if (!element) {
            throw ScriptError{"unknown automation id '" + id + "'"};
        }
        return *element;
    }

    void Tap(const std::string& id) {
        Engine::GameObject& element = Element(id);
        // A covered element still takes the tap through normal routing; a hidden one cannot.
        if (!IsVisible(element)) {
            throw ScriptError{"'" + id + "' is not shown"};
        }
        // The point is worked out once, before the press. The release goes to the same place even
        // if the press moved or removed the element, which isn't touched again after the first
        // frame.
        auto center = ElementCenterOnScreen(element);
        if (!center) {
            throw ScriptError{"'" + id + "' is not on a canvas"};
        }
        Pointer("down", *center, 0);
        Pointer("up", *center, 0);
    }

    // The index counts from 0 within the pack. The first pack with a matching id decides: an index
    // outside it is an error and no further pack is tried.
    void StartLevel(const std::string& packId, int64_t index) {
        auto* game = Tavik::Lintra::GameManager::Instance();
        if (!game) {
            throw ScriptError{"the scene has no progress manager"};
        }
        for (auto& bundle : game->BundleInfos()) {
            for (auto& pack : bundle->packInfos) {
                if (pack->packId != packId) {
                    continue;
                }
                auto& levels = pack->LevelDatas();
                if (index < 0 || index >= static_cast<int64_t>(levels.size())) {
                    throw ScriptError{"pack " + packId + " has no level " + std::to_string(index)};
                }
                // The bundle and pack lists keep ownership; the game gets plain pointers to their
                // entries.
                game->StartLevel(pack.get(), levels[static_cast<size_t>(index)].get());
                return;
            }
        }
        throw ScriptError{"unknown pack id '" + packId + "'"};
    }

    // ---- observations

    std::string PopupsText() {
        auto ids = OpenPopupIds();
        // The "-" is what `expect popups -` compares with, so an empty list can be written in a
        // script.
        return ids.empty() ? std::string("-") : Join(ids, 0);
    }

    std::vector<std::string> CellImageNames(const std::string& rowText,
                                            const std::string& colText) {
        // Called for its checks alone: it throws when no level is set up or the cell is outside
        // the board, before the grid is indexed below. The point it returns isn't needed.
        CellCenter(rowText, colText, false);
        GameGrid& board = BoardWithLevel();
        auto row = static_cast<size_t>(ParseInteger(rowText, "row"));
        auto col = static_cast<size_t>(ParseInteger(colText, "column"));
        Tavik::Lintra::GridCell* cell = board.Grid()[row][col].gridCell;
        // A position without a cell object gives an empty list, the same as a cell that shows no
        // images.
        return cell ? cell->ShownImageNames() : std::vector<std::string>{};
    }

    std::string Label(const std::string& id) {
        auto text = LabelText(Element(id));
        if (!text) {
            throw ScriptError{"'" + id + "' has no text"};
        }
        return *text;
    }

    void Print(const Words& w) {
        const std::string& what = w[1];
        std::ostream& shown = d.out;
        // The observations that take no argument are checked together here. The others check their
        // own word count in their branch or in the class that prints them.
        bool bare = what == "screen" || what == "popups" || what == "board" || what == "lines" ||
                    what == "events" || what == "sounds" || what == "save" || what == "state";
        if (bare) {
            NeedWords(w, 2, 2, "print " + what);
        }
        if (BrowserCommands::Prints(what)) {
            BrowserCommands(d).Print(w);
        } else if (OnlineCommands::Prints(what)) {
            Guarded([&] { OnlineCommands(d).Print(w); });
        } else if (DeviceCommands::Prints(what)) {
            DeviceCommands(d).Print(w);
        } else if (AdCommands::Prints(what)) {
            AdCommands(d).Print(w);
        } else if (what == "screen") {
            shown << "screen " << CurrentScreenId() << '\n';
        } else if (what == "popups") {
            shown << "popups " << PopupsText() << '\n';
        } else if (what == "text") {
            NeedWords(w, 3, 3, "print text ID");
            // The value is fetched before anything is written. An unknown id or a missing label
            // then throws without leaving half a row in the output; the branches below keep the
            // same order.
            std::string label = Label(w[2]);
            shown << "text " << w[2] << ' ' << label << '\n';
        } else if (what == "visible") {
            NeedWords(w, 3, 3, "print visible ID");
            bool visible = IsVisible(Element(w[2]));
            shown << "visible " << w[2] << ' ' << (visible ? 1 : 0) << '\n';
        } else if (what == "interactable") {
            NeedWords(w, 3, 3, "print interactable ID");
            bool interactable = IsInteractable(Scene(), Element(w[2]));
            shown << "interactable " << w[2] << ' ' << (interactable ? 1 : 0) << '\n';
        } else if (what == "board") {
            auto rows = Tavik::Lintra::BoardRowsText(BoardWithLevel());
            shown << "board\n";
            for (const std::string& row : rows) {
                shown << row << '\n';
            }
        } else if (what == "cell") {
            NeedWords(w, 4, 4, "print cell R C");
            std::string names = Join(CellImageNames(w[2], w[3]), 0);
            // The space is written only along with names, so an empty cell prints "cell R C"
            // without a trailing blank.
            shown << "cell " << w[2] << ' ' << w[3] << (names.empty() ? "" : " ") << names << '\n';
        } else if (what == "lines") {
            for (const std::string& row : Tavik::Lintra::PlacedLinesText(BoardWithLevel())) {
                shown << row << '\n';
            }
        } else if (what == "events") {
            // Takes the rows away, so a later `print events` or `expect event` sees just what
            // arrived after this.
            for (const std::string& row : d.events.TakeAll()) {
                shown << row << '\n';
            }
        } else if (what == "sounds") {
            for (const std::string& id : d.audio->TakeStartedClipIds()) {
                shown << "sound " << id << '\n';
            }
        } else if (what == "log") {
            NeedWords(w, 2, 3, "print log [LEVEL]");
            PrintLog(w);
        } else if (what == "pref") {
            NeedWords(w, 3, 3, "print pref KEY");
            std::string value = PrefText(w[2]);
            shown << "pref " << w[2] << ' ' << value << '\n';
        } else if (what == "save") {
            std::string save = SaveText();
            shown << "save " << save << '\n';
        } else if (what == "state") {
            std::string state = StateJson();
            shown << "state " << state << '\n';
        } else {
            throw ScriptError{"unknown observation '" + what + "'"};
        }
    }

    void PrintLog(const Words& w) {
        // Stays empty when no level is named, which lets entries of all levels through.
        std::optional<Engine::LogLevel> only;
        if (w.size() == 3) {
            for (auto level :
                 {Engine::LogLevel::Info, Engine::LogLevel::Warning, Engine::LogLevel::Error}) {
                if (Engine::LogLevelName(level) == w[2]) {
                    only = level;
                }
            }
            if (!only) {
                throw ScriptError{"unknown log level '" + w[2] + "': info, warning or error"};
            }
        }
        for (const Engine::LogEntry& entry : d.logEntries) {
            if (!only || entry.level == *only) {
                d.out << "log " << Engine::LogLevelName(entry.level) << ' ' << entry.text << '\n';
            }
        }
        // Clears the whole list, including entries that the level filter held back: after `print
        // log error` the earlier info and warning entries are gone too.
        d.logEntries.clear();
    }

    std::string PrefText(const std::string& key) {
        auto value = d.app->GetServices().prefs->ValueText(key);
        // A key with no stored value reads as "-", which is also how `expect pref KEY -` asks for
        // its absence.
        return value ? *value : std::string("-");
    }

    std::string SaveText() {
        // Reads the file on disk, so progress that the game hasn't written yet isn't in it. "-"
        // stands for a file that can't be read.
        auto text = Engine::ReadWholeFile(d.app->GetFiles().DataPath("save.json"));
        return text ? *text : std::string("-");
    }

    // ---- checks

    static void Check(const std::string& expected, const std::string& got) {
        // An exact comparison. Callers put the same prefix on both sides, so the failure message
        // shows what was being checked.
        if (expected != got) {
            throw CheckFailure{expected, got};
        }
    }

    // Rows up to the closing `end`; returns them and moves `index` onto the `end` line. Board
    // rows are taken from the raw line (trimmed), since '#' is a block cell there.
    static std::vector<std::string> Block(const std::vector<ScriptLine>& lines, size_t& index,
                                          bool rawRows) {
        std::vector<std::string> rows;
        // Starts on the line after the check. `index` is the caller's own variable and is left on
        // the `end` line, from where Expect steps on by one.
        for (++index; index < lines.size(); ++index) {
            // Rows taken from words are joined with single spaces, so their spacing in the script
            // doesn't count.
            std::string row = rawRows ? Trimmed(lines[index].raw) : Join(lines[index].words, 0);
            // Blank lines inside a block are skipped and don't stand for empty rows.
            if (row.empty()) {
                continue;
            }
            if (row == "end") {
                return rows;
            }
            rows.push_back(row);
        }
        // Run reports this under the number of the `expect` line that opened the block, not the
        // last line of the script.
        throw ScriptError{"the block has no closing 'end'"};
    }

    static std::string Trimmed(const std::string& text) {
        size_t begin = text.find_first_not_of(" \t\r");
        size_t end = text.find_last_not_of(" \t\r");
        // For "  ab " the first and last kept characters are at 2 and 3, so 3 - 2 + 1 = 2
        // characters remain. A text of blanks alone gives an empty string.
        return begin == std::string::npos ? std::string() : text.substr(begin, end - begin + 1);
    }

    // A typo in an event name is a script error, not a check that quietly holds.
    static void KnownEvent(const std::string& name) {
        const auto& table = Tavik::Lintra::GameEventManager::EventDataTypeTable();
        if (table.find(name) == table.end()) {
            throw ScriptError{"unknown event '" + name + "'"};
        }
    }

    size_t Expect(const std::vector<ScriptLine>& lines, size_t index) {
        // Bound to the opening line, so it stays valid when Block moves `index` further down.
        const Words& w = lines[index].words;
        const std::string& what = w[1];
        if (what == "screen") {
            NeedWords(w, 3, 3, "expect screen ID");
            Check("screen " + w[2], "screen " + CurrentScreenId());
        } else if (what == "popups") {
            NeedWords(w, 3, SIZE_MAX, "expect popups ID…|-");
            // Compares the full list in order, bottom popup first, so an extra open popup fails
            // the check as well.
            Check("popups " + Join(w, 2), "popups " + PopupsText());
        } else if (what == "text") {
            NeedWords(w, 4, 4, "expect text ID \"TEXT\"");
            // The expected text is a single word to the lexer, which is why text with spaces has
            // to be quoted.
            Check("text " + w[2] + " " + w[3], "text " + w[2] + " " + Label(w[2]));
        } else if (what == "visible" || what == "interactable") {
            NeedWords(w, 4, 4, "expect " + what + " ID 1|0");
            if (w[3] != "1" && w[3] != "0") {
                throw ScriptError{"bad flag '" + w[3] + "': want 1 or 0"};
            }
            bool flag = what == "visible" ? IsVisible(Element(w[2]))
                                          : IsInteractable(Scene(), Element(w[2]));
            Check(what + " " + w[2] + " " + w[3], what + " " + w[2] + " " + (flag ? "1" : "0"));
        } else if (what == "pref") {
            NeedWords(w, 4, 4, "expect pref KEY VALUE|-");
            Check("pref " + w[2] + " " + w[3], "pref " + w[2] + " " + PrefText(w[2]));
        } else if (what == "cell") {
            NeedWords(w, 4, SIZE_MAX, "expect cell R C NAME…");
            // Names are optional: `expect cell 0 0` with nothing after it checks that the cell
            // shows no images.
            std::string expected = Join(w, 4);
            std::string got = Join(CellImageNames(w[2], w[3]), 0);
            std::string prefix = "cell " + w[2] + " " + w[3];
            Check(expected.empty() ? prefix : prefix + " " + expected,
                  got.empty() ? prefix : prefix + " " + got);
        } else if (what == "board") {
            NeedWords(w, 2, 2, "expect board (rows follow, closed by end)");
            auto expected = Block(lines, index, true);
            // The rows are joined into one string, which also makes a difference in the number of
            // rows a failure and keeps the message on one line.
            Check("board " + Join(expected, 0, "|"),
                  "board " + Join(Tavik::Lintra::BoardRowsText(BoardWithLevel()), 0, "|"));
        } else if (what == "lines") {
            NeedWords(w, 2, 2, "expect lines (line rows follow, closed by end)");
            auto expected = Block(lines, index, false);
            Check("lines " + Join(expected, 0, " | "),
                  "lines " + Join(Tavik::Lintra::PlacedLinesText(BoardWithLevel()), 0, " | "));
        } else if (what == "event") {
            NeedWords(w, 3, SIZE_MAX, "expect event NAME ARGS…");
            KnownEvent(w[2]);
            std::string row = "event " + Join(w, 2);
            // Removes the one row it matched, so two equal checks need two such events. Rows
            // before it stay pending, and the order of events isn't checked.
            if (!d.events.Consume(row)) {
                auto pending = d.events.TakeAllCopy();
                throw CheckFailure{
                    row, pending.empty() ? std::string("no such event") : Join(pending, 0, ", ")};
            }
        } else if (what == "no-event") {
            NeedWords(w, 3, 3, "expect no-event NAME");
            KnownEvent(w[2]);
            // Looks at pending rows alone: an event already printed, or matched by `expect event`,
            // doesn't count against this check.
            if (d.events.HasPendingNamed(w[2])) {
                throw CheckFailure{"no event " + w[2], Join(d.events.TakeAllCopy(), 0, ", ")};
            }
        } else {
            throw ScriptError{"unknown check '" + what + "'"};
        }
        return index + 1;
    }

    ScriptDriver& d;
};

// Creates what all runs of the app share. StartApp lends these objects to each new app, so they
// have to stay alive until the last one is gone.
ScriptDriver::ScriptDriver(const AppOptions& appOptions, std::filesystem::path folder,
                           std::ostream& output, std::ostream& errors)
    : options(appOptions), dataFolder(std::move(folder)), out(output), err(errors) {
    clock = GameApp::MakeDeviceClock(options);
    // The world's clock starts where the device's does (both follow game time from there).
    worldClock =
        std::make_unique<Engine::ManualDeviceClock>(clock ? clock->Now() : Engine::WallTime());
    device = std::make_unique<Engine::RecordingDevice>(
        Engine::Vector2{static_cast<float>(options.screenWidth),
                        static_cast<float>(options.screenHeight)},
        "device-1");
    device->SetLaunchUrl(options.deepLink.value_or(""));
    // Made before the audio, which is set up from it, and kept as a member alongside it.
    soundContent = std::make_unique<Engine::Content>(GameApp::InstalledContentFolder(),
                                                     options.contentDir.value_or(""));
    audio =
        std::make_unique<Engine::HeadlessAudio>(Engine::HeadlessAudio::InContent(*soundContent));
    // The data folder's name changes from run to run; the log shows it as "<data>" so runs repeat.
    std::string folderText = dataFolder.string();
    // The sink captures `this`, so it must be removed before the driver goes; the destructor does
    // that with the id kept here.
    logSinkId = Engine::Log::AddSink([this, folderText](const Engine::LogEntry& entry) {
        Engine::LogEntry stable = entry;
        for (size_t at = stable.text.find(folderText);
             !folderText.empty() && at != std::string::npos;
             at = stable.text.find(folderText, at)) {
            stable.text.replace(at, folderText.size(), "<data>");
        }
        logEntries.push_back(std::move(stable));
    });
}

ScriptDriver::~ScriptDriver() {
    // The app goes first, because it borrows the device, audio and clocks and may still log while
    // it closes. After that the sink is removed, so a later log call can't reach a driver that no
    // longer exists.
    app.reset();
    Engine::Log::RemoveSink(logSinkId);
}

bool ScriptDriver::StartApp(std::string& why) {
    // An id set by `server device` is given to the device before the app is built, and used once;
    // later starts keep it because the device does.
    if (nextDeviceId) {
        device->SetUniqueId(*nextDeviceId);
        nextDeviceId.reset();
    }
    // The app gets references and pointers and owns none of them. The clock pointer may be null.
    app = std::make_unique<GameApp>(options, *device, dataFolder, audio.get(), clock.get());
    OnlineSetup online;
    online.backend = options.backend;
    online.worldClock = worldClock.get();
    online.scriptedNetwork = &network;
    // Without a seed option "0" is used, so the account id seed is the same from run to run.
    online.accountIdSeed = std::to_string(options.seed.value_or(0));
    app->SetOnlineSetup(online);
    // Registered the moment the bus exists, before any component awakes and sends.
    app->SetBusReady([this](Tavik::Lintra::GameEventManager& bus) { events.Attach(bus); });
    if (!app->Start()) {
        // Dropped so that no half-started app is left; WriteScreenshot and StopApp both test for a
        // missing one.
        app.reset();
        why = "see the log above";
        return false;
    }
    // The player sees the first frame before touching anything, and a logged-in game.
    RunFrames(1);
    try {
        OnlineCommands(*this).Settle();
    } catch (const ScriptError& e) {
        // Unlike a failed start, this leaves the app in place, so a screenshot can still show
        // where it got stuck.
        why = e.message;
        return false;
    }
    return true;
}

// Ends the present app, if there is one, and leaves the driver ready for StartApp. The backend's
// address must be read before the app is dropped, since the app is what knows it.
void ScriptDriver::StopApp(bool normalTeardown) {
    // The next start's backend listens on another port: answers not printed yet keep the name of
    // the backend they came from.
    if (app) {
        const std::string base = app->Online().Endpoints().backendUrl;
        for (auto& answered : network.answered) {
            // rfind with position 0 is a prefix test. An empty base would match all URLs, so it is
            // ruled out first.
            if (!base.empty() && answered.url.rfind(base, 0) == 0) {
                answered.url = "<backend>" + answered.url.substr(base.size());
            }
        }
    }
    if (app && normalTeardown) {
        app->Teardown();
    }
    // Without the teardown nothing is written: the app simply stops existing.
    app.reset();
    // Listeners belonged to components of the app that is gone.
    device->ClearDeepLinkListeners();
}

// Needs a started app. The step is the fixed frameDt, not measured time, so game time depends on
// the number of frames alone; a count of 0 does nothing.
void ScriptDriver::RunFrames(int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
        app->RunFrame(options.frameDt);
    }
}

int ScriptDriver::Run(const std::string& scriptText) {
    LexResult lexed = LexScript(scriptText);
    // The whole script is read before the game starts, so a line that can't be split into words
    // stops the run before any command has had an effect.
    if (lexed.error) {
        err << "error " << lexed.error->first << ": " << lexed.error->second << '\n';
        return 2;
    }
    std::string why;
    if (!StartApp(why)) {
        // Number 0 marks errors that belong to no script line.
        err << "error 0: the game could not start: " << why << '\n';
        return 2;
    }
    Commands commands(*this);
    size_t index = 0;
    while (index < lexed.lines.size()) {
        // Stays on the line that was started while Execute works, so a problem in a block is
        // reported under its first line.
        const ScriptLine& line = lexed.lines[index];
        // Blank and comment lines have no words and must not reach Execute, which reads the first
        // word unchecked.
        if (line.words.empty()) {
            ++index;
            continue;
        }
        try {
            index = commands.Execute(lexed.lines, index);
        } catch (const ScriptError& e) {
            err << "error " << line.number << ": " << e.message << '\n';
            // Shows the game as the error left it. The result isn't needed, as the run already
            // ends with 2.
            WriteScreenshot();
            return 2;
        } catch (const CheckFailure& f) {
            out << "FAIL " << line.number << ": expected " << f.expected << ", got " << f.got
                << '\n';
            out.flush();
            WriteScreenshot();
            return 1;
        }
    }
    // Must come before StopApp, because the picture is drawn from the live scene. If it can't be
    // written, an otherwise successful script ends with 2.
    if (!WriteScreenshot()) {
        return 2;
    }
    // The normal teardown belongs to a script that ran to its end. After an error or failed check
    // the destructor drops the app without it.
    StopApp(true);
    return 0;
}

bool ScriptDriver::WriteScreenshot() {
    // Having nothing to do counts as success: either no screenshot was asked for, or the game
    // isn't running.
    if (!options.screenshotFile || !app) {
        return true;
    }
    {
#ifdef ORBELLE_HAVE_SDL
        std::string error;
        if (!SaveScreenshot(
                app->GetScene(),
                {static_cast<float>(options.screenWidth), static_cast<float>(options.screenHeight)},
                *options.screenshotFile, &error, Theme::kBackground)) {
            err << "error 0: the screenshot could not be written: " << error << '\n';
            return false;
        }
#else
        // A screenshot that was asked for but can't be made in this build is an error, so the
        // caller doesn't wait for a file that won't come.
        err << "error 0: screenshots need the SDL front end, which this build lacks\n";
        return false;
#endif
    }
    return true;
}

}  // namespace Orbelle::Automation
