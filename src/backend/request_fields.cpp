// Typed reads of request fields with errors that name the field.
#include "backend/request_fields.h"

#include "backend/playfab_envelope.h"

namespace Backend {
namespace {

using nlohmann::json;

const json* Field(const json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

[[noreturn]] void WrongType(const char* name, const char* what) {
    throw ApiFailure(Errors::InvalidParams(std::string(name) + " must be " + what + "."));
}

}  // namespace

std::optional<std::string> OptionalString(const json& body, const char* name) {
    const json* value = Field(body, name);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        WrongType(name, "text");
    }
    return value->get<std::string>();
}

std::optional<bool> OptionalBool(const json& body, const char* name) {
    const json* value = Field(body, name);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        WrongType(name, "true or false");
    }
    return value->get<bool>();
}

std::optional<int64_t> OptionalInteger(const json& body, const char* name) {
    const json* value = Field(body, name);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_number_integer() ||
        (value->is_number_unsigned() && value->get<uint64_t>() > INT64_MAX)) {
        WrongType(name, "a whole number");
    }
    return value->get<int64_t>();
}

std::optional<std::vector<std::string>> OptionalStringList(const json& body, const char* name) {
    const json* value = Field(body, name);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_array()) {
        WrongType(name, "a list of texts");
    }
    std::vector<std::string> list;
    for (const auto& entry : *value) {
        if (!entry.is_string()) {
            WrongType(name, "a list of texts");
        }
        list.push_back(entry.get<std::string>());
    }
    return list;
}

const json* OptionalObject(const json& body, const char* name) {
    const json* value = Field(body, name);
    if (value && !value->is_object()) {
        WrongType(name, "an object");
    }
    return value;
}

bool HasControlCharacter(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 || byte == 0x7f) {
            return true;
        }
        // U+0080..U+009F are 0xC2 0x80..0x9F in UTF-8.
        if (byte == 0xc2 && i + 1 < text.size()) {
            auto next = static_cast<unsigned char>(text[i + 1]);
            if (next >= 0x80 && next <= 0x9f) {
                return true;
            }
        }
    }
    return false;
}

size_t CodePointCount(const std::string& text) {
    size_t count = 0;
    for (char c : text) {
        // Every byte but a continuation byte starts a code point.
        if ((static_cast<unsigned char>(c) & 0xc0) != 0x80) {
            ++count;
        }
    }
    return count;
}

}  // namespace Backend
