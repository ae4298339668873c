// A backend client for tests: records every call and answers only when told, dropping the answer
// when the caller's owner component is gone (as the real client does).
#pragma once

#include <any>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/backend_client.h"
#include "engine/web.h"

namespace Testing {

// Queues client calls so that a test decides when and how each one is answered. Every call is
// stored in `open` with its name, owner and callbacks, and the typed success callback is wrapped
// to take a std::any, so one queue can hold all result types. Succeed and Fail pick the oldest
// call of a given name and run its callback before returning, so calls with different names can be
// answered in any order. The logs of logins, scripts and user data writes are kept apart from the
// queue and keep their entries after an answer.
class FakeBackend : public Engine::BackendClient {
  public:
    struct Call {
        std::string name;
        // The cloud script's function and argument record (ExecuteCloudScript only).
        Engine::ExecuteCloudScriptRequest script;
        // Checked when the answer is given, not when the call is made, so an owner destroyed in
        // between silences both callbacks.
        Engine::WebOwner owner;
        std::function<void(const std::any&)> done;
        Failed failed;
    };

    void LoginWithCustomID(const Engine::LoginWithCustomIDRequest& request,
                           const Engine::Component* owner, Done<Engine::LoginResult> done,
                           Failed failed) override {
        logins.push_back(request);
        Push("LoginWithCustomID", owner, Typed(std::move(done)), std::move(failed));
    }
    void GetTitleData(const Engine::Component* owner, Done<std::map<std::string, std::string>> done,
                      Failed failed) override {
        Push("GetTitleData", owner, Typed(std::move(done)), std::move(failed));
    }
    void GetUserData(const Engine::Component* owner,
                     Done<std::map<std::string, Engine::UserDataRecord>> done,
                     Failed failed) override {
        Push("GetUserData", owner, Typed(std::move(done)), std::move(failed));
    }
    void UpdateUserData(const std::map<std::string, std::string>& data,
                        const std::string& permission, const Engine::Component* owner,
                        Done<Empty> done, Failed failed) override {
        // Logged at the time of the call, so a test can inspect the write without answering it.
        userDataWrites.push_back({data, permission});
        Push("UpdateUserData", owner, Typed(std::move(done)), std::move(failed));
    }
    // The first argument is ignored and not recorded, so a test cannot check it; the same goes for
    // the first arguments of GetCatalogItems and GetTitleNews.
    void GetAccountInfo(const std::string&, const Engine::Component* owner, Done<Empty> done,
                        Failed failed) override {
        Push("GetAccountInfo", owner, Typed(std::move(done)), std::move(failed));
    }
    void GetUserInventory(const Engine::Component* owner, Done<std::map<std::string, int64_t>> done,
                          Failed failed) override {
        Push("GetUserInventory", owner, Typed(std::move(done)), std::move(failed));
    }
    void GetCatalogItems(const std::string&, const Engine::Component* owner,
                         Done<std::vector<Engine::CatalogItem>> done, Failed failed) override {
        Push("GetCatalogItems", owner, Typed(std::move(done)), std::move(failed));
    }
    void GetTitleNews(int, const Engine::Component* owner,
                      Done<std::vector<Engine::TitleNewsItem>> done, Failed failed) override {
        Push("GetTitleNews", owner, Typed(std::move(done)), std::move(failed));
    }
    void ExecuteCloudScript(const Engine::ExecuteCloudScriptRequest& request,
                            const Engine::Component* owner,
                            Done<Engine::ExecuteCloudScriptResult> done, Failed failed) override {
        Push("ExecuteCloudScript", owner, Typed(std::move(done)), std::move(failed));
        // Push leaves the script field empty, so it is filled in on the entry just added. This has
        // to follow Push directly, while that entry is still the last one.
        open.back().script = request;
        scripts.push_back(request);
    }

    // Answers the oldest open call named `name` with `result` (of the call's result type).
    // False when no such call is open.
    template <typename Result>
    bool Succeed(const std::string& name, Result result) {
        Call call;
        // The call leaves the queue before its callback runs, so the callback can start another
        // call of the same name, which then waits for an answer of its own.
        if (!Take(name, call)) {
            return false;
        }
        if (call.owner.Alive() && call.done) {
            // The result must have exactly the type the call expects. Answering GetUserInventory
            // with a plain int, for example, throws std::bad_any_cast.
            call.done(std::any(std::move(result)));
        }
        // True means a call was found and removed, even if its owner was gone and no callback ran.
        return true;
    }
    bool Fail(const std::string& name, Engine::PlayFabError error) {
        Call call;
        if (!Take(name, call)) {
            return false;
        }
        if (call.owner.Alive() && call.failed) {
            call.failed(error);
        }
        return true;
    }
    size_t OpenCount(const std::string& name) const {
        size_t count = 0;
        for (const Call& call : open) {
            count += call.name == name;
        }
        return count;
    }

    // A successful login answer with an "LC" balance.
    static Engine::LoginResult Login(const std::string& id, int64_t lc) {
        Engine::LoginResult result;
        result.playFabId = id;
        result.userVirtualCurrency = {{"LC", lc}, {"PT", 0}};
        return result;
    }
    static Engine::PlayFabError NoConnection() {
        return {0, "ConnectionError", 0, "the network is off"};
    }

    std::deque<Call> open;
    std::vector<Engine::LoginWithCustomIDRequest> logins;
    std::vector<Engine::ExecuteCloudScriptRequest> scripts;
    struct UserDataWrite {
        std::map<std::string, std::string> data;
        std::string permission;
    };
    std::vector<UserDataWrite> userDataWrites;

  private:
    template <typename Result>
    static std::function<void(const std::any&)> Typed(Done<Result> done) {
        // Casting to a const reference reads the value in place without copying it, and throws
        // when the stored type is not Result.
        return [done = std::move(done)](const std::any& value) {
            done(std::any_cast<const Result&>(value));
        };
    }
    void Push(std::string name, const Engine::Component* owner,
              std::function<void(const std::any&)> done, Failed failed) {
        // The values follow the order of the fields in Call, so reordering those fields means
        // changing this list as well.
        open.push_back(
            {std::move(name), {}, Engine::WebOwner(owner), std::move(done), std::move(failed)});
    }
    bool Take(const std::string& name, Call& out) {
        for (auto it = open.begin(); it != open.end(); ++it) {
            if (it->name == name) {
                // The entry is moved out before it is erased, and the function returns at once
                // because erasing invalidates the iterator.
                out = std::move(*it);
                open.erase(it);
                return true;
            }
        }
        return false;
    }
};

}  // namespace Testing
