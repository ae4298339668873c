// The JSON reader behind the save file: the platform's parser feeds events that build the values
// directly, without an intermediate document.
#include "framework/json_reader.h"

#include "engine/json_text.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace Tavik::Utilities {
namespace {

using Json = nlohmann::json;

class SaveValueBuilder {
  public:
    std::optional<SaveValue> root;
    std::string error;

    bool null() { return Deliver(SaveValue()); }
    bool boolean(bool value) { return Deliver(SaveValue(value)); }
    bool number_integer(Json::number_integer_t value) { return DeliverNumber(value); }
    bool number_unsigned(Json::number_unsigned_t value) {
        return value > static_cast<Json::number_unsigned_t>(std::numeric_limits<int32_t>::max())
                   ? Deliver(SaveValue())
                   : DeliverNumber(static_cast<Json::number_integer_t>(value));
    }
    bool number_float(Json::number_float_t /*value*/, const std::string& /*text*/) {
        return Deliver(SaveValue());
    }
    bool string(std::string& value) { return Deliver(SaveValue(std::move(value))); }
    bool binary(Json::binary_t& /*value*/) { return Deliver(SaveValue()); }
    bool start_object(size_t /*count*/) { return Open(SaveValue(SaveMap())); }
    bool key(std::string& value) {
        keys.back() = std::move(value);
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(size_t /*count*/) { return Open(SaveValue(SaveList())); }
    bool end_array() { return Close(); }
    bool parse_error(size_t /*position*/, const std::string& /*lastToken*/,
                     const nlohmann::detail::exception& exception) {
        error = exception.what();
        return false;
    }

  private:
    bool DeliverNumber(Json::number_integer_t value) {
        bool fits = value >= std::numeric_limits<int32_t>::min() &&
                    value <= std::numeric_limits<int32_t>::max();
        return Deliver(fits ? SaveValue(static_cast<int32_t>(value)) : SaveValue());
    }

    bool Open(SaveValue container) {
        if (open.size() >= kMaxJsonDepth) {
            error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
            return false;
        }
        open.push_back(std::move(container));
        keys.emplace_back();
        return true;
    }

    bool Close() {
        SaveValue finished = std::move(open.back());
        open.pop_back();
        keys.pop_back();
        return Deliver(std::move(finished));
    }

    bool Deliver(SaveValue value) {
        if (open.empty()) {
            root = std::move(value);
        } else if (SaveList* list = open.back().AsList()) {
            list->push_back(std::move(value));
        } else {
            open.back().AsMap()->Set(std::move(keys.back()), std::move(value));
        }
        return true;
    }

    // The containers being filled, innermost last, with the pending key of each.
    std::vector<SaveValue> open;
    std::vector<std::string> keys;
};

}  // namespace

std::optional<SaveValue> ParseJsonString(std::string_view text, std::string* error) {
    if (std::string problem = Engine::NulByteProblem(text); !problem.empty()) {
        if (error) {
            *error = problem;
        }
        return std::nullopt;
    }
    SaveValueBuilder builder;
    bool parsed = Json::sax_parse(text, &builder);
    if (!parsed || !builder.root) {
        if (error) {
            *error = builder.error.empty() ? "not valid JSON" : builder.error;
        }
        return std::nullopt;
    }
    return std::move(builder.root);
}

}  // namespace Tavik::Utilities
