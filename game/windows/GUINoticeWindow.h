#pragma once
// GUINoticeWindow ("window_notice"): tells the player what went wrong with the saved games, once per
// session and news. Saves that failed: one line for each place that failed since the last notice, all
// in one notice, naming what is lost with the folder and the reason ("notice/unsaved_progress",
// "notice/unsaved_settings"; the reason alone, "notice/nofolder", when the player has no folder for saves
// at all; on the way out the "_quit" form of each), then what that means ("notice/unsaved_end", or
// "notice/unsaved_settings_end" when only settings are lost; "notice/unsaved_quit_end" on the way out).
// Or which saved files could not be read and were left as they are ("notice/unread"; with the settings
// among them, "notice/unread_settings" adds that settings changed now are lost at the end). Its button
// ("/window/button_0") or ENTER answers 20; the game then shows the next notice or goes back to the
// window the notice came over.
//
// Main thread only; nothing throws.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/GUIFrameworkWindow.h"
#include "framework/SaveProblems.h"
#include "game/windows/GUIMenuWindow.h"

namespace CorvantisEngine {
class GUIButton;
}

namespace Puzzle {

class GUINoticeWindow : public GameFramework::GUIFrameworkWindow, public GUIMenuWindow {
 public:
  static constexpr const char* kWindowName = "window_notice";
  static constexpr std::uint32_t kAnswered = 20;

  // `saveFolder` (host form) is cut from the front of the paths shown, and the home folder becomes "~".
  GUINoticeWindow(CorvantisEngine::Engine* engine, GameFramework::AudioManager* audioManager,
                  GameData* gameData, GUITools::GUIToolManager* toolManager, GUIMenuWindowManager* manager,
                  CorvantisEngine::GUIWindow* parent, const std::string& saveFolder);

  // Shows the next piece of news from SaveProblems; false (and nothing shown) when there is none. On
  // the way out (`closing`) failed saves say that what was not saved is lost.
  bool ShowNews(std::uint32_t opener, bool closing = false);
  void Show(std::uint32_t opener) override;
  void Update() override;
  void Hide() override;

  // A file's path as the notice shows it: relative to the save folder when inside it.
  std::string ShortPath(const std::string& hostPath) const;
  // A folder as the notice shows it: the home folder as "~".
  static std::string ShortFolder(const std::string& hostPath);

 private:
  std::wstring UnsavedText(const std::vector<GameFramework::SaveProblems::WriteFailure>& failures,
                           bool closing) const;

  std::string saveFolder;
  CorvantisEngine::GUIButton* okButton;
};

}  // namespace Puzzle
