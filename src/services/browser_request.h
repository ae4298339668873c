// One step of a browser, for the automation driver's `browser` commands: GET a page and report
// its status and where it redirects, without following the redirect (the game's own deep link).
#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace Services {

struct BrowserAnswer {
    // 0 when no answer came.
    int status = 0;
    // The Location header; none when the answer has none.
    std::optional<std::string> location;
    std::string body;
    // Why there was no answer; empty otherwise.
    std::string error;
};

// Blocks until the answer (or `timeout`). Only http and https URLs are fetched.
BrowserAnswer FetchPageOnce(const std::string& url,
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));

}  // namespace Services
