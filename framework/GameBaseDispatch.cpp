// GameBase: the window protocol. Once per pass every window's posted result goes to its handler, which
// hides the window and shows the next one with its own id as opener id (or acts on the level); the
// clearing step then drops the results that were seen. A window whose Show answers at once keeps its
// answer for the next pass, so a chain of up to three answers settles within one frame.
#include "engine/Engine.h"
#include "framework/GUIFrameworkWindow.h"
#include "framework/GUIGameCursorBase.h"
#include "framework/GUIGameLogicMenuWindowBase.h"
#include "framework/GUILoadingWindowBase.h"
#include "framework/GUIOptionsWindowBase.h"
#include "framework/GUIWindowBases.h"
#include "framework/GameBase.h"
#include "framework/GameLogicBase.h"
#include "framework/HighScoresTable.h"
#include "framework/ProfileBase.h"
#include "framework/ProfileManagerBase.h"
#include "tools/game/DataKeeper.h"
#include "tools/gui/GUIFontTool.h"

namespace GameFramework {

namespace {

// The result a window posted, or 0 when there is no window.
std::uint32_t ResultOf(const GUIFrameworkWindow* window) {
  // Treating a missing window as result 0 lets every handler test a value without a null check. No
  // handler acts on 0, so a missing window always falls through to the handler's early return or
  // default case.
  return window != nullptr ? window->result : 0;
}

}  // namespace

// Static and stateless, so a handler can pass any member window's raw pointer, including one whose
// factory answered null.
void GameBase::ShowWindow(GUIFrameworkWindow* window, std::uint32_t opener) {
  if (window != nullptr)
    window->Show(opener);
}

void GameBase::HideWindow(GUIFrameworkWindow* window) {
  if (window != nullptr)
    window->Hide();
}

// The window is hidden before the level is deleted, because ShowWithLevel handed it the level as a
// raw pointer. The level's data keeper (levelData) is not freed here; it lives until the next
// level's data replaces it. Once gameLogic is null, ProcessWindowResults and UpdateWindows skip
// the level.
void GameBase::EndLevel() {
  HideWindow(gameLogicWindow.get());
  gameLogic.reset();
}

// Without a profile, the default LevelPosition is used. Without a level manager, the stored
// position comes back unclamped.
LevelPosition GameBase::GetCurrentPosition() const {
  ProfileBase* profile = GetCurrentProfile();
  const LevelPosition stored = profile != nullptr ? profile->GetCurrentLevel() : LevelPosition{};
  return levelManager != nullptr ? levelManager->ClampPosition(stored) : stored;
}

// A zero score, a missing profile or a missing table all lead to the main menu, with no entry
// added. Otherwise the score is always added to the table, even when there is no high-scores
// window to show the new entry.
void GameBase::ShowHighScores(std::uint32_t opener, std::uint32_t score) {
  ProfileBase* profile = GetCurrentProfile();
  if (score == 0 || profile == nullptr || highScores == nullptr) {
    ShowWindow(mainMenuWindow.get(), opener);
    return;
  }
  const HighScoreEntry* entry = highScores->AddScore(profile->GetName(), profile->GetGameMode(), score);
  if (highScoresWindow != nullptr)
    highScoresWindow->ShowWithEntry(opener, entry);
}

// Undoes what OnGameLogicWindowResult did when a menu opened over play: the in-game window is
// reactivated and the level unpaused.
void GameBase::ResumePlay() {
  if (gameLogicWindow != nullptr)
    gameLogicWindow->SetActive(true);
  if (gameLogic != nullptr)
    gameLogic->SetPaused(false);
}

// One pass in a fixed order: the menu windows, then the in-game windows, then the level's own
// state, then the four result windows. A handler early in the pass can show a window whose handler
// runs later in the same pass.
void GameBase::ProcessWindowResults() {
  if (logosWindow != nullptr)
    OnLogosWindowResult();
  if (gameLoadingWindow != nullptr)
    OnGameLoadingWindowResult();
  if (welcomeWindow != nullptr)
    OnWelcomeWindowResult();
  if (exitWindow != nullptr)
    OnExitWindowResult();
  if (mainMenuWindow != nullptr)
    OnMainMenuWindowResult();
  if (profilesWindow != nullptr)
    OnProfilesWindowResult();
  if (levelLoadingWindow != nullptr)
    OnGameLogicLoadingWindowResult();
  if (newProfileWindow != nullptr)
    OnNewProfileWindowResult();
  if (renameProfileWindow != nullptr)
    OnRenameProfileWindowResult();
  if (deleteProfileWindow != nullptr)
    OnDeleteProfileWindowResult();
  if (nameConflictWindow != nullptr)
    OnProfileNameConflictWindowResult();
  if (startGameWindow != nullptr)
    OnStartGameLogicWindowResult();
  if (continueGameWindow != nullptr)
    OnContinueGameLogicWindowResult();
  if (highScoresWindow != nullptr)
    OnHighScoresWindowResult();
  if (optionsWindow != nullptr)
    OnOptionsWindowResult();
  if (helpWindow != nullptr)
    OnHelpWindowResult();
  if (gameLogicWindow != nullptr)
    OnGameLogicWindowResult();
  if (pauseWindow != nullptr)
    OnGameLogicPauseWindowResult();
  if (gameLogicMenuWindow != nullptr)
    OnGameLogicMenuWindowResult();
  if (menuExitWindow != nullptr)
    OnGameLogicMenuExitWindowResult();
  if (restartWindow != nullptr)
    OnGameLogicRestartWindowResult();
  if (gameExitWindow != nullptr)
    OnGameLogicGameExitWindowResult();
  // Pausing and resuming also mark the state as changed: only a finished or failed level is answered.
  if (gameLogic != nullptr && gameLogic->stateChanged != 0) {
    // ClearWindowResults zeroes stateChanged after each pass. A finish or failure is therefore
    // answered in exactly one pass, even though the level's state stays finished or failed.
    if (gameLogic->state == GameLogicBase::kFinished)
      OnLevelFinished();
    else if (gameLogic->state == GameLogicBase::kFailed)
      OnGameFailed();
  }
  if (levelCompleteWindow != nullptr)
    OnLevelCompleteWindowResult();
  if (stageCompleteWindow != nullptr)
    OnStageCompleteWindowResult();
  if (gameCompleteWindow != nullptr)
    OnGameCompleteWindowResult();
  if (gameOverWindow != nullptr)
    OnGameOverWindowResult();
}

// A two-step clear. A window's result is zeroed only if resultConsumed was already 1 at this
// clearing, and the flag is then set to 1. For example, a window with result 1 and flag 0 keeps
// result 1 through this clearing (flag becomes 1), so its handler sees it again next pass. The
// following clearing zeroes it.
void GameBase::ClearWindowResults() {
  for (GUIFrameworkWindow* window : GetWindows()) {
    if (window == nullptr)
      continue;
    if (window->resultConsumed != 0)
      window->result = 0;
    window->resultConsumed = 1;
  }
  // Done here, after the whole pass, so a finish seen in this pass is not answered again in the
  // next two passes of the frame.
  if (gameLogic != nullptr)
    gameLogic->stateChanged = 0;
}

// The order here differs from the dispatch order. The four result windows are updated after the
// level, and every other window before it.
void GameBase::UpdateWindows() {
  GUIFrameworkWindow* const menus[] = {
      logosWindow.get(),         gameLoadingWindow.get(),   welcomeWindow.get(),
      exitWindow.get(),          mainMenuWindow.get(),      profilesWindow.get(),
      newProfileWindow.get(),    renameProfileWindow.get(), deleteProfileWindow.get(),
      nameConflictWindow.get(),  levelLoadingWindow.get(),  startGameWindow.get(),
      continueGameWindow.get(),  highScoresWindow.get(),    optionsWindow.get(),
      helpWindow.get(),          gameLogicWindow.get(),     pauseWindow.get(),
      gameLogicMenuWindow.get(), menuExitWindow.get(),      restartWindow.get(),
      gameExitWindow.get()};
  for (GUIFrameworkWindow* window : menus) {
    if (window != nullptr)
      window->Update();
  }
  if (gameLogic != nullptr)
    gameLogic->Update();
  GUIFrameworkWindow* const results[] = {levelCompleteWindow.get(), stageCompleteWindow.get(),
                                         gameCompleteWindow.get(), gameOverWindow.get()};
  for (GUIFrameworkWindow* window : results) {
    if (window != nullptr)
      window->Update();
  }
}

// Logos answers 1 when done. The loading window gets the game data keeper as its task; that
// keeper's additional resource list was queued at start-up.
void GameBase::OnLogosWindowResult() {
  if (ResultOf(logosWindow.get()) != 1)
    return;
  logosWindow->Hide();
  if (gameLoadingWindow != nullptr)
    gameLoadingWindow->ShowWithTask(WindowId::kLogos, gameData.get());
}

// The additional fonts load first, then the remaining windows are created. They must exist before
// the welcome or main menu window can be shown below. A player without any profile is sent to the
// welcome window.
void GameBase::OnGameLoadingWindowResult() {
  if (ResultOf(gameLoadingWindow.get()) != 1)
    return;
  gameLoadingWindow->Hide();
  if (fontTool != nullptr)
    fontTool->LoadAdditionalFonts();
  CreateWindows();
  const bool noProfile = profileManager == nullptr || profileManager->GetProfiles().empty();
  if (noProfile)
    ShowWindow(welcomeWindow.get(), WindowId::kGameLoading);
  else
    ShowWindow(mainMenuWindow.get(), WindowId::kGameLoading);
  if (cursor != nullptr)
    cursor->SetVisible(true);
}

// Only 3 (main menu) and 4 (exit) are answered. Any other value leaves the welcome window shown.
void GameBase::OnWelcomeWindowResult() {
  const std::uint32_t result = ResultOf(welcomeWindow.get());
  if (result == 3) {
    welcomeWindow->Hide();
    ShowWindow(mainMenuWindow.get(), WindowId::kWelcome);
  } else if (result == 4) {
    welcomeWindow->Hide();
    ShowWindow(exitWindow.get(), WindowId::kWelcome);
  }
}

// Answer 23 quits through QuitGame, and the exit window is deliberately not hidden, because
// QuitGame may still show news over it. New profile gets flag false here, while the profiles and
// delete windows pass true.
void GameBase::OnExitWindowResult() {
  switch (ResultOf(exitWindow.get())) {
    case 2:
      exitWindow->Hide();
      ShowWindow(welcomeWindow.get(), WindowId::kExit);
      break;
    case 3:
      exitWindow->Hide();
      ShowWindow(mainMenuWindow.get(), WindowId::kExit);
      break;
    case 6:
      exitWindow->Hide();
      if (newProfileWindow != nullptr)
        newProfileWindow->ShowWithFlag(WindowId::kExit, false);
      break;
    case 23:
      QuitGame(exitWindow.get());
      break;
    default:
      break;
  }
}

// Answer 24 starts play. A game in progress goes to the continue window. Otherwise the progress is
// reset and the start window follows. Answer 10 returns early because the high-scores window needs
// ShowWithEntry with no entry, not a plain Show. Unknown values keep the menu up.
void GameBase::OnMainMenuWindowResult() {
  GUIFrameworkWindow* next = nullptr;
  switch (ResultOf(mainMenuWindow.get())) {
    case 5:
      next = profilesWindow.get();
      break;
    case 24: {
      ProfileBase* profile = GetCurrentProfile();
      if (profile != nullptr && profile->IsGameInProgress()) {
        next = continueGameWindow.get();
      } else {
        if (profile != nullptr)
          profile->ResetProgress();
        next = startGameWindow.get();
      }
      break;
    }
    case 10:
      mainMenuWindow->Hide();
      if (highScoresWindow != nullptr)
        highScoresWindow->ShowWithEntry(WindowId::kMainMenu, nullptr);
      return;
    case 11:
      next = optionsWindow.get();
      break;
    case 12:
      next = helpWindow.get();
      break;
    case 4:
      next = exitWindow.get();
      break;
    default:
      return;
  }
  mainMenuWindow->Hide();
  ShowWindow(next, WindowId::kMainMenu);
}

// Rename and delete both receive the profiles window's name field as it stands when the answer is
// handled.
void GameBase::OnProfilesWindowResult() {
  switch (ResultOf(profilesWindow.get())) {
    case 6:
      profilesWindow->Hide();
      if (newProfileWindow != nullptr)
        newProfileWindow->ShowWithFlag(WindowId::kProfiles, true);
      break;
    case 7:
      profilesWindow->Hide();
      if (renameProfileWindow != nullptr)
        renameProfileWindow->ShowWithName(WindowId::kProfiles, true, profilesWindow->name);
      break;
    case 8:
      profilesWindow->Hide();
      if (deleteProfileWindow != nullptr)
        deleteProfileWindow->ShowWithName(WindowId::kProfiles, profilesWindow->name);
      break;
    case 3:
      profilesWindow->Hide();
      ShowWindow(mainMenuWindow.get(), WindowId::kProfiles);
      break;
    default:
      break;
  }
}

// Answer 1 means the level's data has finished loading. The old level is deleted before the
// factory runs, so two levels never exist at once. A missing profile starts the level with
// kNewGameCounter.
void GameBase::OnGameLogicLoadingWindowResult() {
  if (ResultOf(levelLoadingWindow.get()) != 1)
    return;
  levelLoadingWindow->Hide();
  if (cursor != nullptr)
    cursor->SetVisible(true);
  ProfileBase* profile = GetCurrentProfile();
  const LevelPosition position = GetCurrentPosition();
  gameLogic.reset();
  gameLogic = CreateGameLogic(levelManager->GetStage(position.stage), levelManager->GetLevel(position),
                              profile != nullptr ? profile->GetGameCounter() : ProfileBase::kNewGameCounter);
  if (gameLogicWindow != nullptr)
    gameLogicWindow->ShowWithLevel(WindowId::kLevelLoading, gameLogic.get());
}

// Answers 9, 5 and 4 lead to the name conflict, profiles and exit windows. New profile is
// reachable from the exit window, whose own 6 leads back here.
void GameBase::OnNewProfileWindowResult() {
  GUIFrameworkWindow* next = nullptr;
  switch (ResultOf(newProfileWindow.get())) {
    case 9:
      next = nameConflictWindow.get();
      break;
    case 5:
      next = profilesWindow.get();
      break;
    case 4:
      next = exitWindow.get();
      break;
    default:
      return;
  }
  newProfileWindow->Hide();
  ShowWindow(next, WindowId::kNewProfile);
}

// Same as the new-profile answers without the exit route: 9 goes to the name conflict window, 5
// back to profiles.
void GameBase::OnRenameProfileWindowResult() {
  GUIFrameworkWindow* next = nullptr;
  switch (ResultOf(renameProfileWindow.get())) {
    case 9:
      next = nameConflictWindow.get();
      break;
    case 5:
      next = profilesWindow.get();
      break;
    default:
      return;
  }
  renameProfileWindow->Hide();
  ShowWindow(next, WindowId::kRenameProfile);
}

// Answer 6 goes on to create a profile with flag true, as when it is opened from the profiles
// window.
void GameBase::OnDeleteProfileWindowResult() {
  switch (ResultOf(deleteProfileWindow.get())) {
    case 5:
      deleteProfileWindow->Hide();
      ShowWindow(profilesWindow.get(), WindowId::kDeleteProfile);
      break;
    case 6:
      deleteProfileWindow->Hide();
      if (newProfileWindow != nullptr)
        newProfileWindow->ShowWithFlag(WindowId::kDeleteProfile, true);
      break;
    default:
      break;
  }
}

// Each answer reopens the window that hit the conflict. Rename is given an empty name and flag
// false, not the profiles window's name.
void GameBase::OnProfileNameConflictWindowResult() {
  switch (ResultOf(nameConflictWindow.get())) {
    case 6:
      nameConflictWindow->Hide();
      if (newProfileWindow != nullptr)
        newProfileWindow->ShowWithFlag(WindowId::kNameConflict, false);
      break;
    case 7:
      nameConflictWindow->Hide();
      if (renameProfileWindow != nullptr)
        renameProfileWindow->ShowWithName(WindowId::kNameConflict, false, std::wstring());
      break;
    default:
      break;
  }
}

// Answer 24 builds the new level's keeper. Moving the old keeper into previousLevelData keeps it
// alive during loading, and the assignment deletes the keeper held from two levels back. When the
// factory answers null, no lists are queued and the loading window gets a null task.
void GameBase::OnStartGameLogicWindowResult() {
  switch (ResultOf(startGameWindow.get())) {
    case 3:
      startGameWindow->Hide();
      ShowWindow(mainMenuWindow.get(), WindowId::kStartGame);
      break;
    case 24: {
      // The keeper of the level before stays until this one has loaded.
      previousLevelData = std::move(levelData);
      const LevelPosition position = GetCurrentPosition();
      levelData =
          CreateGameLogicData(levelManager->GetStage(position.stage), levelManager->GetLevel(position));
      if (levelData != nullptr) {
        for (const std::string& list : levelManager->GetLevelResourceLists(position))
          levelData->LoadResources(list, false);
      }
      startGameWindow->Hide();
      if (levelLoadingWindow != nullptr)
        levelLoadingWindow->ShowWithTask(WindowId::kStartGame, levelData.get());
      break;
    }
    default:
      break;
  }
}

// Answer 14 continues with the stored progress. Answer 13 abandons it: the in-progress flag is
// cleared and saved, then the progress is reset, and both routes end at the start window. Answer 3
// goes back to the main menu.
void GameBase::OnContinueGameLogicWindowResult() {
  switch (ResultOf(continueGameWindow.get())) {
    case 14:
      continueGameWindow->Hide();
      ShowWindow(startGameWindow.get(), WindowId::kContinueGame);
      break;
    case 13:
      if (ProfileBase* profile = GetCurrentProfile()) {
        profile->SetGameInProgress(false);
        profile->Save();
        profile->ResetProgress();
      }
      continueGameWindow->Hide();
      ShowWindow(startGameWindow.get(), WindowId::kContinueGame);
      break;
    case 3:
      continueGameWindow->Hide();
      ShowWindow(mainMenuWindow.get(), WindowId::kContinueGame);
      break;
    default:
      break;
  }
}

// Only 3 (back) is answered, and it always returns to the main menu.
void GameBase::OnHighScoresWindowResult() {
  if (ResultOf(highScoresWindow.get()) != 3)
    return;
  highScoresWindow->Hide();
  ShowWindow(mainMenuWindow.get(), WindowId::kHighScores);
}

// Only 3 is answered; the options window always returns to the main menu.
void GameBase::OnOptionsWindowResult() {
  if (ResultOf(optionsWindow.get()) != 3)
    return;
  optionsWindow->Hide();
  ShowWindow(mainMenuWindow.get(), WindowId::kOptions);
}

// Only 3 is answered; the help window always returns to the main menu.
void GameBase::OnHelpWindowResult() {
  if (ResultOf(helpWindow.get()) != 3)
    return;
  helpWindow->Hide();
  ShowWindow(mainMenuWindow.get(), WindowId::kHelp);
}

// Answers 16, 15 and 4 open the in-game menu, the pause window or the game-exit window. The level
// is paused after the window opens, and ResumePlay undoes both steps.
void GameBase::OnGameLogicWindowResult() {
  GUIFrameworkWindow* next = nullptr;
  switch (ResultOf(gameLogicWindow.get())) {
    case 16:
      next = gameLogicMenuWindow.get();
      break;
    case 15:
      next = pauseWindow.get();
      break;
    case 4:
      next = gameExitWindow.get();
      break;
    default:
      return;
  }
  // The in-game window stays under the menu shown over it.
  gameLogicWindow->SetActive(false);
  ShowWindow(next, WindowId::kGameLogic);
  if (gameLogic != nullptr)
    gameLogic->SetPaused(true);
}

// Only 19 (resume) is answered; the pause window opens nothing else.
void GameBase::OnGameLogicPauseWindowResult() {
  if (ResultOf(pauseWindow.get()) != 19)
    return;
  pauseWindow->Hide();
  ResumePlay();
}

// Answer 19 resumes play, 18 asks whether to leave to the menu, and 17 asks whether to restart.
// The level stays paused through the last two.
void GameBase::OnGameLogicMenuWindowResult() {
  switch (ResultOf(gameLogicMenuWindow.get())) {
    case 19:
      gameLogicMenuWindow->Hide();
      ResumePlay();
      break;
    case 18:
      gameLogicMenuWindow->Hide();
      ShowWindow(menuExitWindow.get(), WindowId::kGameLogicMenu);
      break;
    case 17:
      gameLogicMenuWindow->Hide();
      ShowWindow(restartWindow.get(), WindowId::kGameLogicMenu);
      break;
    default:
      break;
  }
}

// Answer 16 returns to the in-game menu with the level still paused. Answer 3 ends the level
// without any profile change before showing the main menu.
void GameBase::OnGameLogicMenuExitWindowResult() {
  switch (ResultOf(menuExitWindow.get())) {
    case 16:
      menuExitWindow->Hide();
      ShowWindow(gameLogicMenuWindow.get(), WindowId::kMenuExit);
      break;
    case 3:
      menuExitWindow->Hide();
      EndLevel();
      ShowWindow(mainMenuWindow.get(), WindowId::kMenuExit);
      break;
    default:
      break;
  }
}

// Answer 20 shows game over with the level kept, and game over's 17 comes back here. Answer 13
// ends the level. The start window's 24 then builds fresh data for the profile's current position.
void GameBase::OnGameLogicRestartWindowResult() {
  switch (ResultOf(restartWindow.get())) {
    case 16:
      restartWindow->Hide();
      ShowWindow(gameLogicMenuWindow.get(), WindowId::kRestart);
      break;
    case 20:
      restartWindow->Hide();
      ShowWindow(gameOverWindow.get(), WindowId::kRestart);
      break;
    case 13:
      restartWindow->Hide();
      EndLevel();
      ShowWindow(startGameWindow.get(), WindowId::kRestart);
      break;
    default:
      break;
  }
}

// Answer 23 quits with the game-exit window left on screen, as the exit window does.
void GameBase::OnGameLogicGameExitWindowResult() {
  switch (ResultOf(gameExitWindow.get())) {
    case 19:
      gameExitWindow->Hide();
      ResumePlay();
      break;
    case 23:
      QuitGame(gameExitWindow.get());
      break;
    default:
      break;
  }
}

// The level's score is moved into the profile and zeroed in the level. That way a later game-over
// sum (profile plus level score) never counts it twice. The profile is saved twice, once after the
// position and again after the rest.
void GameBase::OnLevelFinished() {
  if (gameLogicWindow != nullptr)
    gameLogicWindow->SetActive(false);
  ProfileBase* profile = GetCurrentProfile();
  const LevelPosition played =
      gameLogic->levelRecord != nullptr
          ? LevelPosition{gameLogic->levelRecord->stageIndex, gameLogic->levelRecord->levelIndex}
          : GetCurrentPosition();
  // When the manager answers the same position, this was the last level. Example: finishing {0,2}
  // with next {0,3} stores {0,3} and keeps the game in progress.
  const LevelPosition next = levelManager->GetNextLevel(played);
  const bool last = next == played;
  const float time = gameLogic->GetTime();
  if (profile != nullptr) {
    profile->SetCurrentLevel(next);
    profile->Save();
    profile->UpdateReachedLevel(next, last);
    profile->SetGameCounter(gameLogic->gameCounter);
    profile->SetScore(profile->GetScore() + gameLogic->GetScore());
    gameLogic->SetScore(0);
    profile->SetGameInProgress(!last);
    profile->Save();
    profileManager->AddRecord(played, profile->GetName(), profile->GetGameMode(), time);
    std::unique_ptr<GameResult> result = CreateGameResult();
    FillGameResult(*result);
    profile->AddGameResult(std::move(result));
  }
  if (levelCompleteWindow != nullptr)
    levelCompleteWindow->ShowWithResult(WindowId::kGameLogic, played, time);
}

// Example: at {1,0} with stage 0 holding 5 levels, the position becomes {0,4}. At {0,0} it stays
// unchanged. A stage with no levels gives level 0.
void GameBase::OnLeaveLevel() {
  if (ProfileBase* profile = GetCurrentProfile()) {
    LevelPosition position = profile->GetCurrentLevel();
    if (position.level > 0) {
      --position.level;
    } else if (position.stage > 0) {
      --position.stage;
      const std::uint32_t levels = levelManager->GetLevelCount(position.stage);
      position.level = levels > 0 ? levels - 1 : 0;
    }
    profile->SetCurrentLevel(position);
    profile->Save();
  }
  EndLevel();
  ShowWindow(startGameWindow.get(), WindowId::kMainMenu);
}

// The level is not deleted here. It stays under the game-over window until that window's answer 1
// ends it.
void GameBase::OnGameFailed() {
  if (gameLogicWindow != nullptr)
    gameLogicWindow->SetActive(false);
  if (ProfileBase* profile = GetCurrentProfile()) {
    profile->SetGameInProgress(false);
    profile->Save();
  }
  ShowWindow(gameOverWindow.get(), WindowId::kGameLogic);
}

// The level stays through this window. Answer 13 ends it and goes to the start window, which now
// holds the next position set by OnLevelFinished. Answer 21 passes the window's own stage and
// level on.
void GameBase::OnLevelCompleteWindowResult() {
  switch (ResultOf(levelCompleteWindow.get())) {
    case 13:
      levelCompleteWindow->Hide();
      EndLevel();
      ShowWindow(startGameWindow.get(), WindowId::kLevelComplete);
      break;
    case 21:
      // The level stays while the stage-complete window is shown over it.
      levelCompleteWindow->Hide();
      if (stageCompleteWindow != nullptr)
        stageCompleteWindow->ShowWithLevel(
            WindowId::kLevelComplete, LevelPosition{levelCompleteWindow->stage, levelCompleteWindow->level});
      break;
    default:
      break;
  }
}

// Both answers end the level. Answer 13 returns to the start window; answer 22 shows the
// game-complete window.
void GameBase::OnStageCompleteWindowResult() {
  switch (ResultOf(stageCompleteWindow.get())) {
    case 13:
      stageCompleteWindow->Hide();
      EndLevel();
      ShowWindow(startGameWindow.get(), WindowId::kStageComplete);
      break;
    case 22:
      stageCompleteWindow->Hide();
      EndLevel();
      ShowWindow(gameCompleteWindow.get(), WindowId::kStageComplete);
      break;
    default:
      break;
  }
}

// Only the profile's score is used here, because OnLevelFinished already moved the last level's
// score into it.
void GameBase::OnGameCompleteWindowResult() {
  if (ResultOf(gameCompleteWindow.get()) != 1)
    return;
  gameCompleteWindow->Hide();
  ProfileBase* profile = GetCurrentProfile();
  ShowHighScores(WindowId::kGameComplete, profile != nullptr ? profile->GetScore() : 0);
}

// Answer 1 adds the level's unfinished score to the profile's before the level is deleted.
// Example: 120 plus 30 gives an entry of 150. Answer 17 opens the restart window, whose 20 returns
// here.
void GameBase::OnGameOverWindowResult() {
  switch (ResultOf(gameOverWindow.get())) {
    case 1: {
      gameOverWindow->Hide();
      ProfileBase* profile = GetCurrentProfile();
      const std::uint32_t score =
          (profile != nullptr ? profile->GetScore() : 0) + (gameLogic != nullptr ? gameLogic->GetScore() : 0);
      ShowHighScores(WindowId::kGameOver, score);
      EndLevel();
      break;
    }
    case 17:
      gameOverWindow->Hide();
      ShowWindow(restartWindow.get(), WindowId::kGameOver);
      break;
    default:
      break;
  }
}

}  // namespace GameFramework
