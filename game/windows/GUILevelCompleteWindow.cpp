/*
 * Shows a won level's time, the stars earned in it and the player's stars in all, then picks the
 * next screen. The constructor looks up the texts and the button and disables the static title
 * mount. ShowWithResult lets the base keep the result, enables `titleMount`, fills the texts from
 * the current profile and calls SetShown. Hide disables the mount again. Update compares `level`
 * with the stage's level count to choose the answer. Every looked-up control may be null and is
 * checked before use.
 */
#include "game/windows/GUILevelCompleteWindow.h"

#include <cmath>
#include <limits>

#include "engine/core/StringUtils.h"
#include "engine/gui/GUIButton.h"
#include "game/Profile.h"
#include "tools/gui/GUITextControl.h"
#include "tools/gui/GUIWindowControl.h"

namespace Puzzle {

GUILevelCompleteWindow::GUILevelCompleteWindow(
    CorvantisEngine::Engine* engine, GameFramework::AudioManager* audioManager,
    GameFramework::LevelManagerBase* levelManager, ProfileManager* profileManager, GameData* gameData,
    GUITools::GUIToolManager* toolManager, GUIMenuWindowManager* manager, CorvantisEngine::GUIWindow* parent)
    : GUILevelCompleteWindowBase(levelManager),
      GUIMenuWindow(engine, audioManager, gameData, toolManager, manager, parent, kWindowName),
      profileManager(profileManager),
      timeText(GetTextControl(windowName + "/window/your_time")),
      starsEarnedText(GetTextControl(windowName + "/window/stars_earned")),
      starsTotalText(GetTextControl(windowName + "/window/stars_total")),
      button(GetButton(windowName + "/window/button_0")) {
  // The static mount stays disabled for the window's whole life; only `titleMount` is switched on
  // by ShowWithResult and off by Hide.
  if (staticTitleMount != nullptr) {
    EnableControlObject(staticTitleMount, false);
  }
}

std::wstring GUILevelCompleteWindow::FormatTime(float seconds) {
  // A time that is not a count of seconds (negative, not a number) shows as 0:00; an absurdly long
  // one is held at the largest count instead of overflowing.
  std::uint32_t whole = 0;
  if (seconds > 0.0f) {
    // The floor is taken in double, then clamped, so the cast to an unsigned count never gets a
    // value it cannot hold.
    const double truncated = std::floor(static_cast<double>(seconds));
    whole = truncated >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())
                ? std::numeric_limits<std::uint32_t>::max()
                : static_cast<std::uint32_t>(truncated);
  }
  // Minutes are not wrapped into hours: 3725.4 seconds gives 3725, then 62 and 5, shown as
  // "62:05".
  return CorvantisEngine::UIntToWString(whole / 60) + L":" + CorvantisEngine::UIntToWString(whole % 60, 2);
}

void GUILevelCompleteWindow::ShowWithResult(std::uint32_t opener,
                                            const GameFramework::LevelPosition& position, float time) {
  GUILevelCompleteWindowBase::ShowWithResult(opener, position, time);
  if (titleMount != nullptr) {
    EnableControlObject(titleMount, true);
  }
  // Without a profile manager or a current profile, both star counts show 0.
  const Profile* profile = profileManager != nullptr ? profileManager->GetCurrent() : nullptr;
  if (timeText != nullptr) {
    timeText->SetText(FormatTime(time));
  }
  if (starsEarnedText != nullptr) {
    // A relax level's points never reach the stars (the play logic keeps them out of the money), so
    // the window says none were earned and the total agrees with it.
    const bool relax = profile != nullptr && profile->GetGameMode() == kRelaxMode;
    const std::uint32_t earned = profile != nullptr && !relax ? profile->levelEarnings : 0;
    starsEarnedText->SetText(CorvantisEngine::UIntToWString(earned));
  }
  if (starsTotalText != nullptr) {
    // The total shows the profile's money in every game mode, relax included.
    starsTotalText->SetText(CorvantisEngine::UIntToWString(profile != nullptr ? profile->money : 0));
  }
  SetShown(true);
}

void GUILevelCompleteWindow::Update() {
  GUILevelCompleteWindowBase::Update();
  GUIMenuWindow::Update();
  if (!IsActive()) {
    return;
  }
  if (button != nullptr && button->clicked != 0) {
    // `level` counts from 0. In a stage of 5 levels, level 4 gives 5 == 5 and answers 21, while
    // level 3 answers 13.
    const bool lastOfStage = levelManager->GetLevelCount(stage) == level + 1;
    result = lastOfStage ? kStageComplete : kNextLevel;
  }
}

void GUILevelCompleteWindow::Hide() {
  GUILevelCompleteWindowBase::Hide();
  // This undoes what ShowWithResult enabled, so the mount is off whenever the window is hidden.
  if (titleMount != nullptr) {
    EnableControlObject(titleMount, false);
  }
  SetShown(false);
}

}  // namespace Puzzle
