// The maker's time line.
#include "timers/time_manger.h"

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "timers/time_answers.h"

// Keeps a single clock object across scene loads and stores the maker's answer as text. Awake
// registers the first instance and destroys the whole game object of a later one; Start sends the
// first fetch. Each fetch ends in Accept, which writes the three fields together after the parser
// has taken the line, so they belong to the same answer.
void TimeManger::Awake() {
    if (sharedInstance && sharedInstance != this) {
        Engine::Scene::Destroy(GetGameObject());
        return;
    }
    sharedInstance = this;
    GetScene()->DontDestroyOnLoad(GetGameObject());
}

void TimeManger::Start() {
    Engine::Log::Info("TimeManager script is Ready.");
    BeginFetch();
}

void TimeManger::OnDestroy() {
    // A duplicate removed in Awake was never registered, so its end must leave the first
    // instance's pointer alone.
    if (sharedInstance == this) {
        sharedInstance = nullptr;
    }
}

std::string TimeManger::getCurrentTimeNow() {
    BeginFetch();
    return _currentTime;
}

int TimeManger::getCurrentDateNow() const {
    // The empty text before the first answer is no date and gives 0.
    return DateNumberFromText(_currentDate, '-').value_or(0);
}

Engine::Routine TimeManger::getTime() {
    // A named awaiter: g++ 12 destroys temporaries of a co_await expression twice.
    Engine::WaitUntil answered = WaitFor(BeginFetch());
    co_await answered;
}

void TimeManger::SendFetch(std::function<void(bool valid)> finish) {
    Engine::Log::Info("connecting to php");
    Get(
        _url, [this](const Engine::WebResponse& response) { return Accept(response); },
        std::move(finish));
}

bool TimeManger::Accept(const Engine::WebResponse& response) {
    std::string path = Engine::UrlPath(_url);
    if (!response.Succeeded()) {
        Engine::Log::Error("Error");
        Engine::Log::Warning(
            "[TimeManger] " + path + " failed (" +
            (response.Answered() ? "HTTP " + std::to_string(response.status) : response.error) +
            "); the time stays as it was");
        return false;
    }
    Engine::Log::Info("got the php information");
    std::string why;
    auto answer = ParseMakerTimeAnswer(response.body, why);
    if (!answer) {
        Engine::Log::Error("[TimeManger] " + path + ": " + why + "; the time stays as it was");
        return false;
    }
    // The raw body keeps its trailing line break if it had one; the two pieces below are cut
    // without it.
    _timeData = response.body;
    _currentDate = answer->date;
    _currentTime = answer->time;
    return true;
}

TimeManger::~TimeManger() {
    if (sharedInstance == this) {
        sharedInstance = nullptr;
    }
}
