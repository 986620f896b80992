/*
 * Builds the in-play menu: sound and music sliders, a full-screen box, and the leave, restart and
 * resume buttons. The menu window protocol comes from GUIGameLogicMenuWindowBase, and the controls
 * come from GUIMenuWindow; Update runs both. Show chooses a title mount and the fade delays
 * depending on whether the menu was opened from play. Hide switches the mounts back according to
 * the answer. While active, Update pushes the slider values into the audio, applies the
 * full-screen box and turns button clicks into a result.
 */
#include "game/windows/GUIGameLogicMenuWindow.h"

#include <algorithm>
#include <cmath>

#include "engine/config/Config.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUISlider.h"
#include "framework/AudioManager.h"
#include "tools/gui/GUIControl.h"
#include "tools/gui/GUIWindowControl.h"

namespace Puzzle {

namespace {

constexpr const char* kChangeModeName = "v_window_change_mode";

}  // namespace

GUIGameLogicMenuWindow::GUIGameLogicMenuWindow(CorvantisEngine::Engine* engine,
                                               GameFramework::AudioManager* audioManager,
                                               GameFramework::ProfileManagerBase* profileManager,
                                               GameData* gameData, GUITools::GUIToolManager* toolManager,
                                               GUIMenuWindowManager* menuWindowManager,
                                               CorvantisEngine::GUIWindow* parent)
    : GUIGameLogicMenuWindowBase(engine, audioManager, profileManager),
      GUIMenuWindow(engine, audioManager, gameData, toolManager, menuWindowManager, parent, kWindowName) {
  // Every control is looked up by a path under the window's name; a control that is missing stays
  // null and is skipped later.
  const std::string name = kWindowName;
  volumes.sound = GetScroll(name + "/window/sound");
  volumes.music = GetScroll(name + "/window/music");
  fullScreenBox = GetCheckBox(name + "/window/fullscreen");
  leaveButton = GetButton(name + "/window/button_0");
  restartButton = GetButton(name + "/window/button_1");
  resumeButton = GetButton(name + "/window/button_2");
  // Prepare runs only after both sliders have been looked up.
  volumes.Prepare();
  if (windowControl != nullptr) {
    // Both offsets are read once, here, because Show overwrites each control's showOffset every
    // time it opens the menu.
    windowShowOffset = windowControl->showOffset;
  }
  // The first button's offset is used for every control on the control fader.
  if (const GUITools::GUIControl* button = GetControl(name + "/window/button_0")) {
    buttonShowOffset = button->showOffset;
  }
}

GUIGameLogicMenuWindow::~GUIGameLogicMenuWindow() = default;

void GUIGameLogicMenuWindow::Show(std::uint32_t opener) {
  GUIGameLogicMenuWindowBase::Show(opener);
  const bool fromPlay = opener == kOpenerGameLogic;
  if (titleMount != nullptr) {
    EnableControlObject(titleMount, fromPlay);
  }
  if (staticTitleMount != nullptr) {
    EnableControlObject(staticTitleMount, !fromPlay);
  }
  // Back from a confirmation the frame is still in place: it comes at once, and the contents come
  // after the delay they have behind the frame.
  for (GUITools::GUIControl* control : GetControls()) {
    if (control->faderName == kWindowFader) {
      control->showOffset = fromPlay ? windowShowOffset : 0.0f;
    } else if (control->faderName == kControlFader) {
      // Say the frame's offset is 0.3 and the button's is 0.5. Back from a confirmation, the frame
      // then comes at 0 and the buttons at 0.2, which keeps their delay behind the frame.
      control->showOffset = fromPlay ? buttonShowOffset : buttonShowOffset - windowShowOffset;
    }
  }
  SetShown(true);
  // Each time the menu opens, the sliders and the box are set from the current settings.
  volumes.ShowVolumes(soundVolume, musicVolume);
  if (fullScreenBox != nullptr) {
    fullScreenBox->checked = fullScreen;
  }
}

void GUIGameLogicMenuWindow::Hide() {
  GUIGameLogicMenuWindowBase::Hide();
  volumes.EndSliderSound(audioManager);
  // Only resume goes back to play, which brings the play title mount back; any other answer leads
  // to another window.
  const bool toPlay = result == kAnswerResume;
  if (titleMount != nullptr) {
    EnableControlObject(titleMount, toPlay);
  }
  if (staticTitleMount != nullptr) {
    EnableControlObject(staticTitleMount, !toPlay);
  }
  SetShown(false);
}

void GUIGameLogicMenuWindow::Update() {
  GUIGameLogicMenuWindowBase::Update();
  GUIMenuWindow::Update();
  // Unless that config value is set, the box keeps being reset to the current mode every frame.
  if (!config->GetBool(kChangeModeName) && fullScreenBox != nullptr) {
    fullScreenBox->checked = fullScreen;
  }
  // Hidden, the menu leaves the volumes and the slider sound to the window on screen (the options
  // play the same sound while their thumb is dragged).
  if (!IsActive()) {
    return;
  }
  // The volumes follow the thumbs while they move.
  volumes.FollowThumbs(audioManager);
  volumes.UpdateSliderSound(audioManager);
  // A click on the box applies the new mode at once.
  if (fullScreenBox != nullptr && fullScreenBox->clicked != 0) {
    fullScreen = fullScreenBox->checked;
    ApplySettings();
  }
  if (leaveButton != nullptr && leaveButton->clicked != 0) {
    result = kAnswerLeave;
  }
  if (restartButton != nullptr && restartButton->clicked != 0) {
    result = kAnswerRestart;
  }
  // These are checked in order, so if several buttons are clicked in the same frame, resume wins
  // over restart, and restart wins over leave.
  if (resumeButton != nullptr && resumeButton->clicked != 0) {
    result = kAnswerResume;
  }
}

}  // namespace Puzzle
