// Deep-link delivery and the recording device.
#include "engine/device.h"

namespace Engine {

int Device::AddDeepLinkListener(std::function<void(const std::string&)> listener) {
    // Ids count up from 1 and are not reused, so removing a listener twice can't hit a later one.
    int id = nextDeepLinkListenerId++;
    deepLinkListeners.push_back({id, std::move(listener)});
    return id;
}

void Device::RemoveDeepLinkListener(int listenerId) {
    std::erase_if(deepLinkListeners, [listenerId](const auto& l) { return l.id == listenerId; });
}

void Device::DeliverDeepLink(const std::string& url) {
    // Iterates over a copy, since a listener may add or remove listeners while it runs. One
    // removed during the delivery still gets this link.
    auto listeners = deepLinkListeners;
    for (const auto& l : listeners) {
        l.function(url);
    }
}

RecordingDevice::RecordingDevice(Vector2 size, std::string id)
    : screenSize(size), safeArea{0, 0, size.x, size.y}, uniqueId(std::move(id)) {}

}  // namespace Engine
