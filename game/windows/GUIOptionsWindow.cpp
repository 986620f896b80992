/*
 * Drives the options dialog. The constructor looks up its controls: two volume sliders (kept in
 * `volumes`), a full-screen box, a video-mode label with step buttons, and OK, defaults and cancel
 * buttons; it then adds three video modes. Show and SetControlsFromSettings copy settings into the
 * controls. Each frame while active, Update passes slider moves through `volumes` and keeps
 * chosenMode within `modes`. On OK or cancel it sets result to 3.
 */
#include "game/windows/GUIOptionsWindow.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/config/Config.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUISlider.h"
#include "engine/sound/Sound.h"
#include "framework/AudioManager.h"
#include "tools/gui/GUITextControl.h"

namespace Puzzle {

namespace {
// A button the description lacks counts as never clicked, so none of the checks below needs its
// own null test.
bool Clicked(const CorvantisEngine::GUIButton* button) {
  return button != nullptr && button->clicked != 0;
}
}  // namespace

GUIOptionsWindow::GUIOptionsWindow(CorvantisEngine::Engine* engine, GameFramework::AudioManager* soundPlayer,
                                   GameData* gameData, GUITools::GUIToolManager* toolManager,
                                   GUIMenuWindowManager* manager, CorvantisEngine::GUIWindow* parent,
                                   GameFramework::ProfileManagerBase* profileManager)
    : GUIOptionsWindowBase(engine, soundPlayer, profileManager),
      GUIMenuWindow(engine, soundPlayer, gameData, toolManager, manager, parent, kKey) {
  const std::string key = kKey;
  volumes.sound = GetScroll(key + "/window/sound");
  volumes.music = GetScroll(key + "/window/music");
  fullScreenBox = GetCheckBox(key + "/window/fullscreen");
  modeText = GetTextControl(key + "/window/video_mode/text");
  decreaseButton = GetButton(key + "/window/decrease_video_mode");
  increaseButton = GetButton(key + "/window/increase_video_mode");
  okButton = GetButton(key + "/window/button_2");
  defaultsButton = GetButton(key + "/window/button_1");
  cancelButton = GetButton(key + "/window/button_0");
  // Called only after both slider pointers have been filled in.
  volumes.Prepare();
  AddVideoMode(640, 480);
  AddVideoMode(800, 600);
  AddVideoMode(1024, 768);
}

void GUIOptionsWindow::Show(std::uint32_t opener) {
  GUIOptionsWindowBase::Show(opener);
  SetShown(true);
  // Shows the stored soundVolume and musicVolume, whereas SetControlsFromSettings reads the audio
  // manager's current volumes.
  volumes.ShowVolumes(soundVolume, musicVolume);
  if (fullScreenBox != nullptr) {
    fullScreenBox->checked = fullScreen;
  }
}

void GUIOptionsWindow::Hide() {
  GUIOptionsWindowBase::Hide();
  volumes.EndSliderSound(audioManager);
  SetShown(false);
}

void GUIOptionsWindow::SetControlsFromSettings() {
  volumes.ShowVolumes(audioManager->GetSoundVolume(), audioManager->GetMusicVolume());
  if (fullScreenBox != nullptr) {
    fullScreenBox->checked = fullScreen;
  }
}

void GUIOptionsWindow::Update() {
  GUIOptionsWindowBase::Update();
  GUIMenuWindow::Update();
  // A window-mode switch made elsewhere (Alt+Enter) shows in the box, open or not.
  if (!config->GetBool("v_window_change_mode") && fullScreenBox != nullptr) {
    fullScreenBox->checked = fullScreen;
  }
  if (!IsActive()) {
    return;
  }

  volumes.FollowThumbs(audioManager);
  volumes.UpdateSliderSound(audioManager);

  if (Clicked(decreaseButton) && chosenMode > 0) {
    --chosenMode;
  }
  // `chosenMode + 1 < size` is false on an empty list, so nothing moves. With only the three modes
  // added above, chosenMode stays in 0..2, and increase at 2 does nothing.
  if (Clicked(increaseButton) && chosenMode + 1 < modes.size()) {
    ++chosenMode;
  }

  if (Clicked(okButton)) {
    if (fullScreenBox != nullptr) {
      // The box is copied into fullScreen before ApplySettings, so the applied settings include
      // it; cancel never touches fullScreen.
      fullScreen = fullScreenBox->checked != 0 ? 1 : 0;
    }
    ApplySettings();
    result = 3;
  }
  if (Clicked(defaultsButton)) {
    RevertSettings();
    // RevertSettings runs first, so the controls then show the reverted values read back from the
    // audio manager.
    SetControlsFromSettings();
  }
  if (Clicked(cancelButton)) {
    PreviewVolumes();
    result = 3;
  }

  // Quoted, the label is shown as it is, not looked up as a text key; set only on a change, so that a
  // printing label is not printed again every frame.
  if (modeText != nullptr && chosenMode < modes.size()) {
    // A label L becomes 'L'. The `chosenMode < size` test above keeps an empty list from being
    // indexed.
    const std::string label = "'" + modes[chosenMode]->label + "'";
    if (modeText->keyExpression != label) {
      modeText->SetTextKey(label);
    }
  }
}

}  // namespace Puzzle
