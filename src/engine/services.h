// The platform services a scene's components reach through GetServices(); app/ wires one
// implementation of each. A pointer is null only where a build has no such service.
#pragma once

namespace Engine {

class Files;
class PreferenceStore;
class RandomSource;
class DeviceClock;
class SteadyClock;
class DeviceZone;
class Device;
class Audio;
class Content;
class Web;
class BackendClient;
class Crypto;
class PictureDecoder;

struct Services {
    Files* files = nullptr;
    PreferenceStore* prefs = nullptr;
    RandomSource* random = nullptr;
    DeviceClock* deviceClock = nullptr;
    // Real time that the player cannot set; countdowns measure on it.
    SteadyClock* steadyClock = nullptr;
    // The device's time zone (UTC in headless runs).
    DeviceZone* deviceZone = nullptr;
    Device* device = nullptr;
    Audio* audio = nullptr;
    Content* content = nullptr;
    // Web requests; their answers are delivered by the scene at the start of each frame.
    Web* web = nullptr;
    // The rewards backend (a PlayFab-compatible title).
    BackendClient* backend = nullptr;
    // A secure random source and SHA-256.
    Crypto* crypto = nullptr;
    // Decodes downloaded pictures (PNG, JPEG).
    PictureDecoder* pictures = nullptr;
};

}  // namespace Engine
