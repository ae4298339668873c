// The AudioSource component: settings kept here and handed to the voice once it exists.
#include "engine/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/scene.h"
#include "engine/services.h"

namespace Engine {

AudioVoice* AudioSource::Voice() {
    if (!voice && GetScene()) {
        if (Audio* audio = GetServices().audio) {
            voice = audio->CreateVoice();
            voice->SetClip(clip);
            voice->SetLoop(loop);
            voice->SetVolume(volume);
            voice->SetPlaybackPosition(time);
        }
    }
    return voice.get();
}

void AudioSource::SetClip(std::shared_ptr<const AudioClip> value) {
    clip = std::move(value);
    if (voice) {
        voice->SetClip(clip);
    }
}

void AudioSource::SetLoop(bool value) {
    loop = value;
    if (voice) {
        voice->SetLoop(loop);
    }
}

void AudioSource::SetVolume(float value) {
    // NaN would pass the clamp and reach the voice; silence is the safe reading of it.
    volume = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (voice) {
        voice->SetVolume(volume);
    }
}

void AudioSource::SetTime(double seconds) {
    time = std::max(0.0, seconds);
    if (voice) {
        voice->SetPlaybackPosition(time);
    }
}

double AudioSource::Time() const {
    return voice ? voice->PlaybackPosition() : time;
}

void AudioSource::PlayDelayed(double delaySeconds) {
    if (AudioVoice* v = Voice()) {
        v->Play(std::max(0.0, delaySeconds));
    }
}

void AudioSource::Stop() {
    time = 0;
    if (voice) {
        voice->Stop();
    }
}

}  // namespace Engine
