// The result records of the point scripts ("getPoints", "withdraw": `ResponseData`) and of the ZBD
// login script ("getUserData": `RootObject` with its `Data`), read from a function result's JSON
// text, and the one success check they share.
#pragma once

#include <optional>
#include <string>

struct ResponseData {
    std::string type;
    bool success = false;
    std::string data;
};

struct Data {
    std::string email;
    std::string gamertag;
};

struct RootObject {
    std::string type;
    bool success = false;
    Data data;
};

// None (with what is wrong in `why`) when the text is not a JSON object with a text "type", a
// boolean "success" and a text "data". Absent text carries no record either.
std::optional<ResponseData> ReadResponseData(const std::optional<std::string>& json,
                                             std::string* why = nullptr);

// A login script's record only when it truly succeeded: `success` true and `data` an object (its
// "email" and "gamertag" read when they are text, empty otherwise). None, with the reason in
// `why`, for anything else: a refusal, a missing record, malformed JSON.
std::optional<RootObject> ReadSucceededRootObject(const std::optional<std::string>& json,
                                                  std::string* why = nullptr);
