/*
 * Runs each player's state on its own clock and makes mixer channels follow it. Play, SetTime and
 * PlayOneShot change the state and try to start a channel; Advance moves time on, wraps or stops
 * the clip and retires finished one-shots. Failing to get a channel only makes the sound silent,
 * while time goes on as usual.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSystem.h"

namespace engine {

void AudioSource::Register() {
    if (registered_)
        return;
    registered_ = true;
    AudioSystem::Add(this);
}

void AudioSource::Play() {
    Register();
    // Only a playing clip is sent back to 0 here; a stopped one keeps the time set by SetTime.
    if (playing_)
        time_ = 0.0f;
    playing_ = true;
    if (clip != nullptr && time_ >= clip->length())
        time_ = 0.0f;
    StartDevice(false);
}

void AudioSource::Stop() {
    playing_ = false;
    time_ = 0.0f;
    ReleaseChannel(channel_);
}

void AudioSource::SetTime(float seconds) {
    time_ = std::max(seconds, 0.0f);
    if (clip != nullptr)
        time_ = std::min(time_, clip->length());
    if (playing_)
        StartDevice(false);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (oneShot == nullptr || oneShot->length() <= 0.0f)
        return;
    Register();
    // The entry holds a reference to the clip, keeping alive the bytes the mixer reads until the
    // channel is released.
    OneShot shot{oneShot, volumeScale, oneShot->length(), -1};
    if (Mix_Chunk* chunk = oneShot->DeviceChunk()) {
        if (const auto channel = AudioDevice::Acquire(this)) {
            shot.channel = *channel;
            AudioDevice::SetVolume(shot.channel, volume * volumeScale);
            if (!AudioDevice::PlayOn(shot.channel, chunk, 0, 0))
                ReleaseChannel(shot.channel);
        }
    }
    oneShots_.push_back(std::move(shot));
}

void AudioSource::StartDevice(bool wholeLoop) {
    Mix_Chunk* chunk = clip != nullptr ? clip->DeviceChunk() : nullptr;
    if (chunk == nullptr) {
        ReleaseChannel(channel_);
        return;
    }
    if (channel_ < 0) {
        const auto channel = AudioDevice::Acquire(this);
        if (!channel)
            return;  // every channel is busy: this playback stays silent
        channel_ = *channel;
    }
    const std::size_t offset = wholeLoop ? 0 : clip->DeviceOffset(time_);
    // Looping from part-way would repeat only the tail, so such a start plays once and Advance
    // restarts the whole clip at the wrap.
    deviceLooping_ = loop && offset == 0;
    AudioDevice::SetVolume(channel_, volume);
    if (!AudioDevice::PlayOn(channel_, chunk, offset, deviceLooping_ ? -1 : 0))
        ReleaseChannel(channel_);
}

// Resets the caller's own variable to -1, so releasing twice does nothing.
void AudioSource::ReleaseChannel(int& channel) {
    if (channel >= 0)
        AudioDevice::Release(channel, this);
    channel = -1;
}

void AudioSource::Advance(float dt) {
    for (OneShot& shot : oneShots_) {
        shot.left -= dt;
        // The channel must be given back before the entry is erased, as the entry holds its only
        // number.
        if (shot.left <= 0.0f)
            ReleaseChannel(shot.channel);
    }
    std::erase_if(oneShots_, [](const OneShot& shot) { return shot.left <= 0.0f; });

    if (!playing_ || clip == nullptr)
        return;
    const float length = clip->length();
    time_ += dt;
    if (time_ < length)
        return;
    if (!loop || length <= 0.0f) {
        Stop();
        return;
    }
    // With a 2-second clip, 2.4 becomes 0.4; a long frame spanning several loops is handled too.
    time_ = std::fmod(time_, length);
    // A channel started part-way plays to the clip's end once; from the wrap on it loops whole.
    if (!deviceLooping_)
        StartDevice(true);
}

void AudioSource::SyncVolume() {
    if (channel_ >= 0)
        AudioDevice::SetVolume(channel_, volume);
    for (const OneShot& shot : oneShots_) {
        if (shot.channel >= 0)
            AudioDevice::SetVolume(shot.channel, volume * shot.volumeScale);
    }
}

void AudioSource::OnDisable() {
    // Stop leaves the one-shots sounding, so their channels are released separately.
    Stop();
    for (OneShot& shot : oneShots_)
        ReleaseChannel(shot.channel);
    oneShots_.clear();
}

void AudioSource::OnDestroy() {
    OnDisable();
}

}  // namespace engine
