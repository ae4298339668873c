// Shared parts of the backend client interface.
#include "engine/backend_client.h"

namespace Engine {

std::string PlayFabError::GenerateErrorReport() const {
    std::string report = error.empty() ? std::string("UnknownError") : error;
    report += " (" + std::to_string(errorCode) + ", HTTP " + std::to_string(httpCode) + ")";
    if (!errorMessage.empty()) {
        report += ": " + errorMessage;
    }
    return report;
}

}  // namespace Engine
