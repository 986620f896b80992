/*
 * Converts volumes from 0 to 1 into positions on scrolls of kSteps + 1 slots and back, and keeps
 * the audio manager in step with the scrolls. Prepare sizes the scrolls, ShowVolumes places the
 * thumbs, FollowThumbs copies thumb moves into the audio manager, and UpdateSliderSound and
 * EndSliderSound start and stop the slider sound as the sound thumb is dragged. A null scroll is
 * skipped throughout.
 */
#include "game/windows/GUIVolumeScrolls.h"

#include <algorithm>
#include <cmath>

#include "engine/gui/GUISlider.h"
#include "engine/sound/Sound.h"
#include "framework/AudioManager.h"

namespace Puzzle {

namespace {

float PositionToVolume(const CorvantisEngine::GUIScroll* scroll) {
  // Position 500 gives 0.5; position kSteps gives 1.
  return static_cast<float>(scroll->GetPosition()) / static_cast<float>(GUIVolumeScrolls::kSteps);
}

}  // namespace

std::uint32_t GUIVolumeScrolls::VolumeToPosition(float volume) {
  // Clamping first puts out-of-range volumes at 0 or kSteps; 0.4567 gives 456.7, truncated to 456.
  return static_cast<std::uint32_t>(std::clamp(volume, 0.0f, 1.0f) * static_cast<float>(kSteps));
}

void GUIVolumeScrolls::Prepare() const {
  for (CorvantisEngine::GUIScroll* scroll : {sound, music}) {
    if (scroll != nullptr) {
      // kSteps + 1 slots make both 0 and kSteps (volume 1) reachable.
      scroll->SetCount(kSteps + 1);
      scroll->step = kArrowStep;
    }
  }
}

void GUIVolumeScrolls::ShowVolumes(float soundVolume, float musicVolume) const {
  if (sound != nullptr) {
    sound->SetPosition(VolumeToPosition(soundVolume));
  }
  if (music != nullptr) {
    music->SetPosition(VolumeToPosition(musicVolume));
  }
}

void GUIVolumeScrolls::FollowThumbs(GameFramework::AudioManager* audio) const {
  if (sound != nullptr) {
    const float volume = PositionToVolume(sound);
    // Position 456 reads back as 0.456 against a stored 0.4567; the 0.0007 gap is under the
    // tolerance, so an unmoved thumb does not rewrite the volume.
    if (std::fabs(volume - audio->GetSoundVolume()) > kTolerance) {
      audio->SetSoundVolume(volume);
    }
  }
  if (music != nullptr) {
    const float volume = PositionToVolume(music);
    if (std::fabs(volume - audio->GetMusicVolume()) > kTolerance) {
      audio->SetMusicVolume(volume);
    }
  }
}

void GUIVolumeScrolls::UpdateSliderSound(GameFramework::AudioManager* audio) const {
  const bool playing = audio->GetSoundState(kSliderSound) == CorvantisEngine::Sound::kPlaying;
  const bool dragging = sound != nullptr && sound->IsDragging();
  // Playing only when not already playing means calls made while the drag goes on do not restart
  // the sound.
  if (dragging && !playing) {
    audio->PlaySound(kSliderSound);
  } else if (!dragging && playing) {
    audio->StopSound(kSliderSound);
  }
}

void GUIVolumeScrolls::EndSliderSound(GameFramework::AudioManager* audio) const {
  // A thumb that is not being dragged leaves the sound as it is.
  if (sound != nullptr && sound->IsDragging() &&
      audio->GetSoundState(kSliderSound) == CorvantisEngine::Sound::kPlaying) {
    audio->StopSound(kSliderSound);
  }
}

}  // namespace Puzzle
