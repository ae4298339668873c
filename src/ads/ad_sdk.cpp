// Names of the formats and error codes.
#include "ads/ad_sdk.h"

#include <charconv>

namespace {

// Turns ad formats and error codes into text, reads codes back, and drops subscriptions. One table
// serves both directions for codes, so a new enumerator needs a row here to be printed by name or
// parsed.
struct CodeName {
    AdErrorCode code;
    std::string_view name;
};

constexpr CodeName kCodeNames[] = {
    {AdErrorCode::Unspecified, "Unspecified"},
    {AdErrorCode::NoFill, "NoFill"},
    {AdErrorCode::AdLoadFailed, "AdLoadFailed"},
    {AdErrorCode::AdDisplayFailed, "AdDisplayFailed"},
    {AdErrorCode::NetworkError, "NetworkError"},
    {AdErrorCode::NetworkTimeout, "NetworkTimeout"},
    {AdErrorCode::NoNetwork, "NoNetwork"},
    {AdErrorCode::FullscreenAdAlreadyShowing, "FullscreenAdAlreadyShowing"},
    {AdErrorCode::FullscreenAdNotReady, "FullscreenAdNotReady"},
    {AdErrorCode::FullscreenAdInvalidViewController, "FullscreenAdInvalidViewController"},
    {AdErrorCode::FullscreenAdAlreadyLoading, "FullscreenAdAlreadyLoading"},
    {AdErrorCode::FullscreenAdLoadWhileShowing, "FullscreenAdLoadWhileShowing"},
    {AdErrorCode::DontKeepActivitiesEnabled, "DontKeepActivitiesEnabled"},
    {AdErrorCode::InvalidAdUnitId, "InvalidAdUnitId"},
};

}  // namespace

std::string_view AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewarded_interstitial";
        case AdFormat::Banner:
            return "banner";
        case AdFormat::MRec:
            return "mrec";
    }
    // Reached only by a value that matches no enumerator above.
    return "unknown";
}

bool IsFullScreenFormat(AdFormat format) {
    return format == AdFormat::Interstitial || format == AdFormat::Rewarded ||
           format == AdFormat::RewardedInterstitial;
}

std::string_view AdErrorCodeName(AdErrorCode code) {
    for (const CodeName& entry : kCodeNames) {
        if (entry.code == code) {
            return entry.name;
        }
    }
    // The same text as the real Unspecified code, so the result alone does not tell the two apart.
    return "Unspecified";
}

// Tries the text as a number and as a name in one pass over the table. "204" and "NoFill" both
// give NoFill, while "7" is a number but has no row, so it gives none.
std::optional<AdErrorCode> ParseAdErrorCode(std::string_view text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, problem] = std::from_chars(text.data(), end, value);
    // The number must use up the whole text: "204x" stops at the x and can then match only as a
    // name.
    bool numeric = !text.empty() && problem == std::errc() && stop == end;
    for (const CodeName& entry : kCodeNames) {
        if ((numeric && static_cast<int>(entry.code) == value) || entry.name == text) {
            return entry.code;
        }
    }
    return std::nullopt;
}

// Assigns empty slots in place, so references obtained from Callbacks stay valid but now see no
// subscriber.
void AdSdk::ClearCallbacks() {
    onSdkInitialized = nullptr;
    callbacks = {};
}
