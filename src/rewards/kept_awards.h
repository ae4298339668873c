// Awards earned while the wallet cannot take them (no login yet, or a failed one): kept in the
// preference store as well as in memory, so a restart before the login works loses none. They go
// out once the wallet is ready and are forgotten as they are sent: at most once, never twice.
#pragma once

#include <string>
#include <vector>

namespace Engine {
class PreferenceStore;
}

struct KeptAward {
    int amount = 0;
    std::string source;

    bool operator==(const KeptAward&) const = default;
};

// The awards kept under `key`, oldest first; none when there are none. A value that is not such a
// list is logged as an error (with the value, which holds no secret) and removed, so it cannot
// block the ones that follow.
std::vector<KeptAward> ReadKeptAwards(Engine::PreferenceStore& prefs, const std::string& key);
// Replaces what `key` holds with `awards` (removes the key when empty) and writes the store at
// once: an award must outlive a killed app as the progress it came with does.
void KeepAwards(Engine::PreferenceStore& prefs, const std::string& key,
                const std::vector<KeptAward>& awards);
