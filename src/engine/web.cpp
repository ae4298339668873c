// Helpers shared by every web service implementation.
#include "engine/web.h"

#include <algorithm>
#include <cctype>

#include "engine/component.h"

namespace Engine {

std::optional<std::string> WebResponse::Header(const std::string& name) const {
    auto same = [&](const std::string& other) {
        return other.size() == name.size() &&
               std::equal(other.begin(), other.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    };
    for (const auto& [key, value] : headers) {
        if (same(key)) {
            return value;
        }
    }
    return std::nullopt;
}

WebOwner::WebOwner(const Component* ownerComponent)
    : hasOwner(ownerComponent != nullptr), owner(ownerComponent) {}

bool WebOwner::Alive() const {
    return !hasOwner || owner.Live() != nullptr;
}

std::string UrlPath(const std::string& url) {
    size_t scheme = url.find("://");
    size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    size_t slash = url.find('/', start);
    if (slash == std::string::npos) {
        return "";
    }
    size_t end = url.find_first_of("?#", slash);
    return url.substr(slash, end == std::string::npos ? std::string::npos : end - slash);
}

}  // namespace Engine
