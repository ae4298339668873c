// Command-line words split into positional arguments and --options, with typed option reading
// whose failures name the option and what was wrong with it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace LevelTools {

class ToolArguments {
  public:
    // `valued` names the options that take a value (given as "--name value" or "--name=value"),
    // `switches` those that take none. False (and `error` set) on an unknown option, a missing
    // value or an option given twice.
    bool Parse(const std::vector<std::string>& words, const std::set<std::string>& valued,
               const std::set<std::string>& switches, std::string& error);

    const std::vector<std::string>& Positional() const { return positional; }
    bool Has(const std::string& name) const { return options.count(name) != 0; }
    std::optional<std::string> Value(const std::string& name) const;

    // Reads a whole-number option within [low, high] into `value`; leaves it alone when the
    // option is absent (an error then only when `required`). False with `error` set otherwise.
    bool Integer(const std::string& name, int64_t low, int64_t high, bool required, int64_t& value,
                 std::string& error) const;
    // The same for a decimal number.
    bool Number(const std::string& name, double low, double high, bool required, double& value,
                std::string& error) const;

  private:
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
};

}  // namespace LevelTools
