#include "engine/device.h"

namespace Engine {

RecordingDevice::RecordingDevice(Vector2 size, std::string id)
    : screenSize(size), safeArea{0, 0, size.x, size.y}, uniqueId(std::move(id)) {}

}  // namespace Engine
