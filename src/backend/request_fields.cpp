// Typed reads of request fields with errors that name the field.
#include "backend/request_fields.h"

#include "backend/playfab_envelope.h"

namespace Backend {
namespace {

using nlohmann::json;

// A missing field and a null one both come back as nullptr, so the readers below treat {"a": null}
// like {}. A body that is not an object has no fields either, since find then gives end(). The
// pointer reaches into `body` and lasts no longer than it.
const json* Field(const json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end() || it->is_null()) {
        return nullptr;
    }
    return &*it;
}

// Counted in code points, not bytes: 254 characters of two bytes each, 508 bytes, still fit.
constexpr size_t kMaxEmailCodePoints = 254;

// The code point starting at `text[*at]`, moving `*at` past it; none (and `*at` unchanged) when
// the bytes there are not well-formed UTF-8.
std::optional<char32_t> NextCodePoint(const std::string& text, size_t* at) {
    // Plain char may be signed, and bytes from 0x80 up would then compare as negative.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    size_t i = *at;
    unsigned char lead = byte(i);
    // Length 0 marks bytes that cannot lead: 0x80 to 0xbf are continuations, 0xc0 and 0xc1 could
    // only begin overlong forms, and 0xf5 up would pass U+10FFFF.
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xc2 && lead <= 0xdf ? 2
                    : lead >= 0xe0 && lead <= 0xef ? 3
                    : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                   : 0;
    // A sequence cut off by the end of the text stops here, so the loop below stays inside `text`.
    if (length == 0 || i + length > text.size()) {
        return std::nullopt;
    }
    // The shift leaves the lead's payload bits: 0x1f for two bytes, 0x0f for three, 0x07 for four.
    // One byte is its own case, as 0x7f >> 1 would drop a bit of ASCII.
    char32_t point = length == 1 ? lead : lead & (0x7f >> length);
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) {
            return std::nullopt;
        }
        // Each continuation adds six bits: e2 80 a8 goes 0x2, 0x80, 0x2028.
        point = (point << 6) | (byte(i + k) & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF.
    constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    // The length picks the smallest value that needs it: e0 80 80 decodes to 0, under 0x800, and
    // is refused.
    if (point < kShortest[length] || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff) {
        return std::nullopt;
    }
    *at = i + length;
    return point;
}

// True when some code point of valid UTF-8 `text` passes `test`.
template <class Test>
bool AnyCodePoint(const std::string& text, Test test) {
    for (size_t at = 0; at < text.size();) {
        std::optional<char32_t> point = NextCodePoint(text, &at);
        if (!point) {
            // Not valid UTF-8: skip the byte; the callers have checked validity where it matters.
            ++at;
            continue;
        }
        if (test(*point)) {
            return true;
        }
    }
    return false;
}

// Throws in every case, so a reader's get after its type check runs only on the right type.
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
    // Floats fail the first test, even 3.0. The second stops 9223372036854775808, which is stored
    // unsigned and would turn negative in the int64_t read below.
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
        // One wrong entry refuses the whole list, and null counts as wrong here, unlike a null
        // field. An empty array gives an empty list, not nullopt.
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
        // Comparing bytes without decoding works because UTF-8 uses bytes under 0x80 only for
        // ASCII itself.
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

bool IsValidUtf8(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        if (!NextCodePoint(text, &at)) {
            return false;
        }
    }
    return true;
}

bool HasSpace(const std::string& text) {
    return AnyCodePoint(text, [](char32_t c) {
        return c == 0x20 || c == 0xa0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200a) ||
               c == 0x202f || c == 0x205f || c == 0x3000;
    });
}

bool HasLineSeparatorOrDirectionMark(const std::string& text) {
    return AnyCodePoint(text, [](char32_t c) {
        return c == 0x2028 || c == 0x2029 || c == 0x200e || c == 0x200f ||
               (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
    });
}

bool IsEmailAddress(const std::string& text) {
    // Validity comes first because the count and the character checks below rely on it.
    if (!IsValidUtf8(text) || CodePointCount(text) > kMaxEmailCodePoints) {
        return false;
    }
    size_t at = text.find('@');
    // Finding '@' at 0 or at the last byte means one side is empty. "a@b" passes: no dot is
    // required.
    if (at == std::string::npos || at == 0 || at + 1 == text.size() ||
        text.find('@', at + 1) != std::string::npos) {
        return false;
    }
    return !HasControlCharacter(text) && !HasSpace(text) && !HasLineSeparatorOrDirectionMark(text);
}

}  // namespace Backend
