#pragma once
// AudioSource: a player on an object. It plays its clip (once, or looped) from a time, and
// one-shots of any clip on top of each other; volume is read every frame, so a tween may fade
// it. The state runs on the engine clock (unscaled frame time), whether or not a device sounds:
// a clip that is not looped stops playing, and its time goes back to 0, in the first frame its
// time reaches its length. A player without a clip plays silence until it is stopped.
//
//   auto* player = object->AddComponent<engine::AudioSource>();
//   player->clip = engine::Resources::Load<engine::AudioClip>("sounds/BGM1");
//   player->loop = true;
//   player->Play();
//   player->SetTime(16.0f);           // seeks while playing
//   player->PlayOneShot(click, 0.8f);

#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;  // 0..1
    bool loop = false;    // read when playback starts

    // Starts the clip at time(); a playing clip starts again from 0.
    void Play();
    // Stops the clip (not the one-shots); its time goes back to 0.
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds into the clip.
    float time() const { return time_; }
    // Moves the playback (or where the next Play starts), clamped to the clip.
    void SetTime(float seconds);

    // Plays clip once at volume * volumeScale, on top of everything this player plays.
    void PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale = 1.0f);
    // One-shots still sounding.
    int oneShotCount() const { return static_cast<int>(oneShots_.size()); }

    // Stopping with the component, as a device channel must not outlive its player.
    void OnDisable() override;
    void OnDestroy() override;

    // Called once a frame by the audio layer: advances by dt seconds and keeps the device
    // channels in step with the state.
    void Advance(float dt);
    void SyncVolume();

  private:
    struct OneShot {
        std::shared_ptr<AudioClip> clip;
        float volumeScale = 1.0f;
        float left = 0.0f;
        int channel = -1;
    };
    // wholeLoop: loop the whole clip from its start (the wrap of a looped playback).
    void StartDevice(bool wholeLoop);
    void ReleaseChannel(int& channel);
    void Register();

    bool playing_ = false;
    float time_ = 0.0f;
    int channel_ = -1;
    // The channel loops the whole clip (else it plays to the end and the wrap restarts it).
    bool deviceLooping_ = false;
    bool registered_ = false;
    std::vector<OneShot> oneShots_;
};

}  // namespace engine
