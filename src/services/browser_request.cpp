// A single GET over libcurl that leaves redirects to the caller.
#include "services/browser_request.h"

#include <curl/curl.h>

#include <cctype>

namespace Services {
namespace {

// 1 << 20 is 1,048,576 bytes; a body of exactly that size still passes.
constexpr size_t kMaxBody = 1 << 20;

size_t KeepBody(char* data, size_t size, size_t count, void* target) {
    auto* body = static_cast<std::string*>(target);
    size_t bytes = size * count;
    // Taking fewer bytes than offered makes libcurl end the transfer with a write error, so an
    // oversized page is reported through `error` with status 0.
    if (body->size() + bytes > kMaxBody) {
        return 0;
    }
    body->append(data, bytes);
    return bytes;
}

size_t KeepLocation(char* data, size_t size, size_t count, void* target) {
    auto* location = static_cast<std::optional<std::string>*>(target);
    std::string line(data, size * count);
    const std::string name = "location:";
    if (line.size() > name.size()) {
        bool matches = true;
        for (size_t i = 0; i < name.size(); ++i) {
            // Only the received character is lowered, so `name` must stay lower case.
            if (std::tolower(static_cast<unsigned char>(line[i])) != name[i]) {
                matches = false;
                break;
            }
        }
        if (matches) {
            std::string value = line.substr(name.size());
            size_t begin = value.find_first_not_of(" \t");
            // For " /a\r\n" begin is 1 and end is 2, which keeps "/a". For a bare "\r\n" end is
            // npos, the length wraps to 0 and the value is empty, yet present.
            size_t end = value.find_last_not_of(" \t\r\n");
            *location = begin == std::string::npos ? "" : value.substr(begin, end - begin + 1);
        }
    }
    return size * count;
}

}  // namespace

BrowserAnswer FetchPageOnce(const std::string& url, std::chrono::milliseconds timeout) {
    BrowserAnswer answer;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
        answer.error = "not an http(s) URL";
        return answer;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        answer.error = "libcurl could not start";
        return answer;
    }
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, KeepLocation);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.location);
    CURLcode result = curl_easy_perform(curl);
    // A 404 or a 302 also lands here, since libcurl fails on transfer errors, not on HTTP
    // statuses.
    if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        answer.status = static_cast<int>(status);
    } else {
        answer.error = curl_easy_strerror(result);
        // The header may have arrived before the body failed; a failed fetch must not report a
        // redirect.
        answer.location.reset();
    }
    curl_easy_cleanup(curl);
    return answer;
}

}  // namespace Services
