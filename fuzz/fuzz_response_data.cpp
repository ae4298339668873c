// The point scripts' `ResponseData` records and the "getUserData" login record, read from a cloud
// script's result. The first byte picks how the text arrives: as the result text itself, or as the
// FunctionResult of an ExecuteCloudScript answer read by the REST client (which re-writes it).
// Every reading ends in a record or a reason; a login record is returned only when it succeeded.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/fake_web.h"
#include "engine/log.h"
#include "rewards/response_data.h"
#include "services/playfab_rest_client.h"

namespace {

void CheckReaders(const std::optional<std::string>& text) {
    std::string why;
    if (!ReadResponseData(text, &why) && why.empty()) {
        __builtin_trap();
    }
    why.clear();
    auto login = ReadSucceededRootObject(text, &why);
    if ((!login && why.empty()) || (login && !login->success)) {
        __builtin_trap();
    }
}

// The result text the REST client hands to the scripts' callers for this answer's body; none
// when the answer itself fails (its FunctionResult not JSON, too deep, ...).
std::optional<std::optional<std::string>> ThroughTheClient(const std::string& functionResult) {
    Testing::FakeWeb web;
    web.responder = [&](const Engine::WebRequest&) {
        Engine::WebResponse response;
        response.status = 200;
        response.body = R"({"code":200,"status":"OK","data":{"FunctionName":"getUserData",)"
                        R"("FunctionResult":)" +
                        functionResult + "}}";
        return response;
    };
    Services::PlayFabRestClient client(web, {"http://127.0.0.1:1", "ORBELLE"});
    std::optional<std::optional<std::string>> delivered;
    int endings = 0;
    client.ExecuteCloudScript(
        {"getUserData", "{}", false}, nullptr,
        [&](const Engine::ExecuteCloudScriptResult& result) {
            ++endings;
            delivered = result.functionResultJson;
        },
        [&](const Engine::PlayFabError&) { ++endings; });
    web.DeliverAnswers();
    if (endings != 1) {
        __builtin_trap();
    }
    return delivered;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Engine::CapturingLog quiet;
    quiet.Clear();
    if (size < 1) {
        return 0;
    }
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        if (auto delivered = ThroughTheClient(text)) {
            CheckReaders(*delivered);
        }
    } else {
        CheckReaders(text);
    }
    return 0;
}
