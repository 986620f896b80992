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
// The whole text fits the panel between the title and the button, whatever the folders: a folder or a
// file's path is cut in its middle ("/home/anna/…/Pellucan Games/Brindlewick/profiles") to at most a
// line of the panel (the log has them whole); when the lines are still too many, the panel grows
// (within the screen, the title moving up with it), then the text is drawn smaller and the paths are
// cut shorter, until it fits. Each notice starts from the window file's layout.
//
// Main thread only; nothing throws.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Vector.h"
#include "framework/GUIFrameworkWindow.h"
#include "framework/SaveProblems.h"
#include "game/windows/GUIMenuWindow.h"

namespace CorvantisEngine {
class GUIButton;
}

namespace GUITools {
class GUIControl;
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

  using Measure = std::function<float(const std::wstring&)>;
  // `path` as it is when `measure` finds it at most `maxWidth` wide; else its start and its end around
  // "…", cut at its slashes where that keeps the most of it (at least its first folder when it can),
  // or within its names when no cut at the slashes fits. Never wider than `maxWidth`, but for a lone
  // "…" when nothing else is.
  static std::wstring FitPath(const std::wstring& path, float maxWidth, const Measure& measure);

 private:
  // What a notice says with its paths drawn at most `pathWidth` wide.
  using Composer = std::function<std::wstring(float pathWidth)>;
  // A control's place as the window file gives it.
  struct Place {
    GUITools::GUIControl* control = nullptr;
    CorvantisEngine::Vector2 position;
    CorvantisEngine::Vector2 size;
  };
  // How much of the screen's room the panel takes (0: the window file's panel, 1: all of it), the
  // text's scale and the share of a line that a path may take.
  struct Layout {
    float growth;
    float scale;
    float pathShare;
  };

  static Place PlaceOf(GUITools::GUIControl* control);

  std::wstring UnsavedText(const std::vector<GameFramework::SaveProblems::WriteFailure>& failures,
                           bool closing, float pathWidth) const;
  std::wstring UnreadText(const std::vector<std::string>& unread, bool settingsLost, float pathWidth) const;
  // The text composed for the roomiest layout it fits (or the tightest one), that layout applied.
  void FitText(const Composer& compose);
  void ApplyLayout(const Layout& layout);

  std::string saveFolder;
  CorvantisEngine::GUIButton* okButton;
  Place panel;
  Place titleMountPlace;
  Place titlePlace;
  Place textPlace;
  Place buttonPlace;
  float textFontSize = -1.0f;  // the text's size from the window file (0 or less: the font's own)
};

}  // namespace Puzzle
