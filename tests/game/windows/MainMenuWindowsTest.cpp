// The main menu, welcome, exit and help windows: which button gives which answer (a later click of the
// same frame wins), the main menu's forwarding openers and player name, the button title fonts, the
// welcome window's name field (blank names refused, ENTER, trimming, the length limit), and no answers
// while a window waits for the menu lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuWindowFixture.h"
#include "WindowFiles.h"
#include "engine/gui/GUIEditBox.h"
#include "framework/ProfileBase.h"
#include "game/windows/GUIExitWindow.h"
#include "game/windows/GUIHelpWindow.h"
#include "game/windows/GUIMainMenuWindow.h"
#include "game/windows/GUIWelcomeWindow.h"
#include "tools/gui/GUIControl.h"
#include "tools/gui/GUITextControl.h"

namespace Puzzle::windowstest {
namespace {

// Builds the main menu, welcome, exit and help layouts and the fonts before Start, so that windows
// made later by the tests find their files; the helpers reach buttons by their full path under the
// window's name.
class MainMenuWindowsTest : public MenuWindowFixture {
 protected:
  void SetUp() override {
    WriteFonts();
    // Five titled buttons plus a title text; the player-name test later expects this title to read
    // "Hello Anna", which comes from the title entry in the texts file that WriteFonts writes.
    WriteWindow("main_menu.xml", Window("window_main_menu",
                                        Titled("start", "main_menu_0") + Titled("options", "main_menu_0") +
                                            Titled("change_player", "main_menu_0") +
                                            Titled("credits", "main_menu_0") + Titled("exit", "main_menu_0"),
                                        Text("title", "title")));
    WriteWindow("welcome.xml",
                Window("window_welcome", Edit("name") + ButtonXml("button_0") + ButtonXml("button_1")));
    WriteWindow("exit.xml", Window("window_exit", ButtonXml("button_0") + ButtonXml("button_1")));
    // The help window: three pages (how to play, then the credits) and the buttons that turn them.
    std::string pages;
    // Each page holds one control named "text", and shownPage in the page test looks it up as
    // page_N/text under the panel.
    for (const char* page : {"page_0", "page_1", "page_2"}) {
      pages += std::string("<window name=\"") + page + "\" size=\"300 200\">" + Text("text", "'words'") +
               "</window>";
    }
    // Every page but the last has a title of its own, outside the panel.
    const std::string titles = Text("page_title_0", "'first'") + Text("page_title_1", "'second'");
    // The page_number text holds %PAGE% and %PAGES%, and the page test expects them filled in, for
    // example as "1 of 3" on the first page.
    WriteWindow("credits.xml", Window("window_credits",
                                      ButtonXml("button_0") + pages + ButtonXml("previous") +
                                          ButtonXml("next") + Text("page_number", "'%PAGE% of %PAGES%'"),
                                      titles));
    // Start comes after every file is written; MainMenu, Welcome and Make all need the engine_
    // that it sets.
    Start();
  }

  // Profiles() creates the profile manager the first time it is called, from engine_, so this
  // helper works only after SetUp has run Start.
  GUIMainMenuWindow* MainMenu() {
    return Make<GUIMainMenuWindow>(engine_, audio_.get(), data_.get(), tools_.get(), manager_.get(),
                                   container_, Profiles());
  }
  GUIWelcomeWindow* Welcome() {
    return Make<GUIWelcomeWindow>(engine_, audio_.get(), data_.get(), tools_.get(), manager_.get(),
                                  container_, Profiles());
  }
  // The suffix is appended to the window's name, so "/window/start" on the main menu becomes
  // "window_main_menu/window/start".
  Button* ButtonOf(GUITools::GUIWindowBase* window, const std::string& suffix) {
    return window->GetButton(window->GetName() + suffix);
  }
  // A click stays set until the end of the next Frame, so names clicked before one Frame all
  // report in that same frame.
  void ClickAll(GUITools::GUIWindowBase* window, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      Click(ButtonOf(window, "/window/" + name));
    }
  }
};

// Which answer wins depends on the order in which the window tests its buttons, not the order of
// the clicks. For example, "start" beats "change_player" even though it is clicked first, and
// "credits" beats the two clicked after it.
TEST_F(MainMenuWindowsTest, MainMenuButtonsGiveTheirAnswersAndTheLastTestedWins) {
  GUIMainMenuWindow* menu = MainMenu();
  menu->Show(6);
  Frame();
  ASSERT_TRUE(menu->IsActive());
  struct Row {
    std::vector<std::string> clicked;
    std::uint32_t answer;
  };
  // Frame clears every click, so each row starts with no buttons reporting; the empty row checks
  // that an idle frame answers 0.
  const Row rows[] = {
      {{}, 0},
      {{"start"}, 24},
      {{"options"}, 11},
      {{"change_player"}, 5},
      {{"credits"}, 12},
      {{"exit"}, 4},
      {{"start", "change_player"}, 24},
      {{"credits", "start", "options"}, 12},
      {{"exit", "options", "change_player"}, 4},
  };
  for (const Row& row : rows) {
    ClickAll(menu, row.clicked);
    Frame();
    // Printing the clicked names shows which row failed.
    EXPECT_EQ(menu->result, row.answer) << testing::PrintToString(row.clicked);
  }
  // With no click in this frame, the answer left by the last row must be gone.
  Frame();
  EXPECT_EQ(menu->result, 0u) << "the answer lasts one frame";
}

// These openers are expected to answer 24 inside Show itself, before any frame runs, and to leave
// the window unshown.
TEST_F(MainMenuWindowsTest, MainMenuForwardsFromFinishedGamesAndShowsThePlayersName) {
  Profiles()->SetCurrentProfile(Profiles()->AddProfile(L"Anna"), false);
  GUIMainMenuWindow* menu = MainMenu();
  // Each opener follows the same pattern: answer at Show, then Hide and one Frame clear both the
  // answer and the container's visibility, so the next opener starts clean.
  for (const std::uint32_t opener : {7u, 22u, 23u, 24u, 25u, 26u}) {
    SCOPED_TRACE(opener);
    menu->Show(opener);
    EXPECT_EQ(menu->result, 24u);
    EXPECT_EQ(menu->resultConsumed, 0) << "the answer outlives the dispatch pass";
    EXPECT_FALSE(menu->IsShown());
    menu->Hide();
    Frame();
    EXPECT_FALSE(OnScreen(menu));
    EXPECT_EQ(menu->result, 0u) << "handled (the window hidden): not posted again";
  }

  // Shown from the frame's last dispatch pass, the answer is not handled before the windows update:
  // it is posted again then, once, for the next frame.
  menu->Show(7);
  // The answer survives one Frame and is gone after the second.
  Frame();
  EXPECT_EQ(menu->result, 24u);
  Frame();
  EXPECT_EQ(menu->result, 0u);
  EXPECT_FALSE(OnScreen(menu));

  // Opener 1 forwards nothing, so the answer stays 0, and the window becomes active after one
  // frame.
  menu->Show(1);
  EXPECT_EQ(menu->result, 0u);
  Frame();
  EXPECT_TRUE(menu->IsActive());
  // The title's lines hold the text with the current profile's name put in place of
  // %PROFILE_NAME%.
  GUITools::GUITextControl* title = menu->GetTextControl("window_main_menu/title");
  EXPECT_EQ(title->lines, std::vector<std::wstring>{L"Hello Anna"});

  menu->Hide();
  Frame();
  // The rename happens while the menu is hidden. The title must show the new name after the next
  // Show, so the name is read at each show rather than once when the window is built.
  Profiles()->RenameProfile(L"Anna", L"Bea");
  menu->Show(10);
  Frame();
  EXPECT_EQ(title->lines, std::vector<std::wstring>{L"Hello Bea"}) << "the name of each show";
}

// Only the options button's state changes: hover expects main_menu_1, pressed expects main_menu_2,
// and disabled and normal expect main_menu_0. The exit title stays on main_menu_0 throughout, so
// only the changed button's title follows its look.
TEST_F(MainMenuWindowsTest, MainMenuTitlesTakeTheFontOfTheirButtonsLook) {
  GUIMainMenuWindow* menu = MainMenu();
  menu->Show(1);
  Frame();
  const struct {
    std::uint32_t state;
    const char* font;
  } rows[] = {{Button::kHover, "main_menu_1"},
              {Button::kPressed, "main_menu_2"},
              {Button::kDisabled, "main_menu_0"},
              {Button::kNormal, "main_menu_0"}};
  for (const auto& row : rows) {
    // The state is set directly instead of through the mouse, and the Frame after it is what
    // applies the new font.
    ButtonOf(menu, "/window/options")->buttonState = row.state;
    Frame();
    EXPECT_EQ(menu->GetTextControl("window_main_menu/window/options/title")->fontName, row.font);
    EXPECT_EQ(menu->GetTextControl("window_main_menu/window/exit/title")->fontName, "main_menu_0");
  }
}

// Text left in the field before Show must be gone once the window answers, and confirm starts
// disabled because the field is empty.
TEST_F(MainMenuWindowsTest, WelcomeCreatesTheTrimmedNameAndRefusesBlankOnes) {
  GUIWelcomeWindow* welcome = Welcome();
  GUIEditBox* name = welcome->GetEditBox("window_welcome/window/name");
  Button* confirm = ButtonOf(welcome, "/window/button_1");
  name->SetText(L"left over");
  welcome->Show(1);
  Frame();
  ASSERT_TRUE(welcome->IsActive());
  Frame();  // the first frame in which it answers
  EXPECT_EQ(name->text, L"") << "each show starts empty";
  EXPECT_FALSE(confirm->IsEnabled());

  // A name of only spaces and a tab counts as blank: confirm stays disabled, ENTER gives no answer
  // and no profile is created.
  name->SetText(L"   \t ");
  PressEnter();
  Frame();
  EXPECT_FALSE(confirm->IsEnabled()) << "blanks only";
  EXPECT_EQ(welcome->result, 0u) << "ENTER is ignored";
  EXPECT_TRUE(Profiles()->GetProfiles().empty());

  // With visible characters around the spaces, confirm becomes enabled on the next frame. Changing
  // the text alone answers nothing; ENTER then answers 3 and makes "Anna", without the spaces, the
  // current profile.
  name->SetText(L"  Anna  ");
  Frame();
  EXPECT_TRUE(confirm->IsEnabled());
  EXPECT_EQ(welcome->result, 0u);
  PressEnter();
  Frame();
  EXPECT_EQ(welcome->result, 3u);
  ASSERT_NE(Profiles()->GetCurrentProfile(), nullptr);
  EXPECT_EQ(Profiles()->GetCurrentProfile()->GetName(), L"Anna");
  // The profile list file must exist in the test's save folder after confirming.
  EXPECT_TRUE(std::filesystem::exists(rig_->Folder().Host("save/profiles.pmf"))) << "the list is saved";
}

// The back button (button_0) answers 4 and creates no profile. When back and confirm are clicked
// in the same frame, confirm's 3 wins and exactly one profile is made.
TEST_F(MainMenuWindowsTest, WelcomeButtonsAndConfirmWinsOverBack) {
  GUIWelcomeWindow* welcome = Welcome();
  welcome->Show(1);
  Frame();
  ClickAll(welcome, {"button_0"});
  Frame();
  EXPECT_EQ(welcome->result, 4u);
  EXPECT_TRUE(Profiles()->GetProfiles().empty());

  // The Frame after setting the text lets confirm become enabled before it is clicked.
  welcome->GetEditBox("window_welcome/window/name")->SetText(L"Bo");
  Frame();
  ClickAll(welcome, {"button_1", "button_0"});
  Frame();
  EXPECT_EQ(welcome->result, 3u);
  EXPECT_EQ(Profiles()->GetProfiles().size(), 1u);
}

// 253 characters plus 'b' reach the 254 limit, so 'c' is dropped and 'b' stays the last character.
TEST_F(MainMenuWindowsTest, NameFieldHoldsAtMost254Characters) {
  GUIWelcomeWindow* welcome = Welcome();
  GUIEditBox* name = welcome->GetEditBox("window_welcome/window/name");
  welcome->Show(1);
  Frame();
  EXPECT_EQ(name->maxLength, 254u) << "the file's default of 255 would overflow a saved name";
  name->SetText(std::wstring(253, L'a'));
  for (const wchar_t c : {L'b', L'c'}) {
    name->HandleKey(static_cast<std::uint16_t>(c), true);
  }
  EXPECT_EQ(name->text.size(), 254u);
  EXPECT_EQ(name->text.back(), L'b') << "typing stops at the limit";

  // Assigning the text directly bypasses maxLength, so 300 characters sit in the field. Confirming
  // must still cut the saved name to its first 254 characters.
  name->text = std::wstring(300, L'z');  // longer than the field allows, however it got there
  Frame();
  ClickAll(welcome, {"button_1"});
  Frame();
  ASSERT_EQ(welcome->result, 3u);
  EXPECT_EQ(Profiles()->GetCurrentProfile()->GetName(), std::wstring(254, L'z'));
}

// Each opener has its own back answer (4 gives 2, 6 gives 3, 11 gives 6, and the others give 0),
// while button_1 answers 23 whatever the opener.
TEST_F(MainMenuWindowsTest, ExitQuitsOrGoesBackToItsOpener) {
  GUIExitWindow* exitWindow =
      Make<GUIExitWindow>(engine_, audio_.get(), data_.get(), tools_.get(), manager_.get(), container_);
  const struct {
    std::uint32_t opener;
    std::uint32_t back;
  } rows[] = {{4, 2}, {6, 3}, {11, 6}, {1, 0}, {10, 0}, {25, 0}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.opener);
    exitWindow->Show(row.opener);
    Frame();
    ASSERT_TRUE(exitWindow->IsActive());
    ClickAll(exitWindow, {"button_0"});
    Frame();
    EXPECT_EQ(exitWindow->result, row.back);
    ClickAll(exitWindow, {"button_1"});
    Frame();
    EXPECT_EQ(exitWindow->result, 23u) << "quit from anywhere";
    // Hiding the window and running a frame returns it to the hidden state, so the next row's Show
    // starts fresh.
    exitWindow->Hide();
    Frame();
  }
}

// The help window opened from opener 6 is expected to answer 3 when button_0 is clicked.
TEST_F(MainMenuWindowsTest, HelpGoesBackToTheMainMenu) {
  GUIHelpWindow* help =
      Make<GUIHelpWindow>(engine_, audio_.get(), data_.get(), tools_.get(), manager_.get(), container_);
  help->Show(6);
  Frame();
  ClickAll(help, {"button_0"});
  Frame();
  EXPECT_EQ(help->result, 3u);
}

TEST_F(MainMenuWindowsTest, HelpShowsOnePageAtATimeFromTheFirstAtEveryShow) {
  GUIHelpWindow* help =
      Make<GUIHelpWindow>(engine_, audio_.get(), data_.get(), tools_.get(), manager_.get(), container_);
  // The three page windows in credits.xml give three pages.
  ASSERT_EQ(help->GetPageCount(), 3u);
  const std::string panel = help->GetName() + "/window/";
  // Which page's text is on screen, and which of the two page buttons are; -1 for no page or several.
  const auto shownPage = [&] {
    int shown = -1;
    for (int index = 0; index < 3; ++index) {
      const GUITools::GUIControl* text = help->GetControl(panel + "page_" + std::to_string(index) + "/text");
      if (text != nullptr && text->IsVisible()) {
        shown = shown == -1 ? index : -2;
      }
    }
    return shown;
  };
  const auto buttonShown = [&](const char* name) { return help->GetControl(panel + name)->IsVisible(); };
  const GUITools::GUITextControl* number = help->GetTextControl(panel + "page_number");
  // An empty lines list reads as an empty string, so a missing number fails the comparison instead
  // of crashing.
  const auto numberShown = [&] { return number->lines.empty() ? std::wstring() : number->lines.front(); };
  // Which page's title is on screen: -1 for none (the last page has none), -2 for several.
  const auto titleShown = [&] {
    int shown = -1;
    for (int index = 0; index < 2; ++index) {
      if (help->GetControl(help->GetName() + "/page_title_" + std::to_string(index))->IsVisible()) {
        shown = shown == -1 ? index : -2;
      }
    }
    return shown;
  };

  // After the first frame of a show, page 0 and its title are visible, "previous" is hidden and
  // "next" is shown.
  help->Show(6);
  Frame();
  EXPECT_EQ(shownPage(), 0);
  EXPECT_EQ(numberShown(), L"1 of 3");
  EXPECT_EQ(titleShown(), 0);
  EXPECT_FALSE(buttonShown("previous")) << "nothing before the first page";
  EXPECT_TRUE(buttonShown("next"));

  struct Step {
    const char* clicked;
    int page;
    bool previous;
    bool next;
  };
  // A third "next" on the last page stays on page 2, and a third "previous" on the first page
  // stays on page 0, so paging does not wrap. "next" is hidden only on page 2 and "previous" only
  // on page 0.
  const Step steps[] = {
      {"next", 1, true, true},     {"next", 2, true, false},     {"next", 2, true, false},
      {"previous", 1, true, true}, {"previous", 0, false, true}, {"previous", 0, false, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.clicked) + " to page " + std::to_string(step.page));
    ClickAll(help, {step.clicked});
    Frame();
    Frame();
    EXPECT_EQ(shownPage(), step.page);
    EXPECT_EQ(help->GetPage(), static_cast<std::size_t>(step.page));
    EXPECT_EQ(numberShown(), std::to_wstring(step.page + 1) + L" of 3");
    // Pages 0 and 1 expect their own title, while page 2 expects -1 because it has none.
    EXPECT_EQ(titleShown(), step.page < 2 ? step.page : -1);
    EXPECT_EQ(buttonShown("previous"), step.previous);
    EXPECT_EQ(buttonShown("next"), step.next);
    EXPECT_EQ(help->result, 0u) << "turning a page answers nothing";
  }

  // Left on the last page, the window opens again on the first.
  ClickAll(help, {"next"});
  Frame();
  ClickAll(help, {"next"});
  Frame();
  ASSERT_EQ(help->GetPage(), 2u);
  ClickAll(help, {"button_0"});
  Frame();
  EXPECT_EQ(help->result, 3u);
  // The window is hidden from page 2, and the checks after the next Show expect the same
  // first-page state as the first show.
  help->Hide();
  Frame();
  Frame();
  help->Show(6);
  Frame();
  EXPECT_EQ(shownPage(), 0);
  EXPECT_EQ(numberShown(), L"1 of 3");
  EXPECT_EQ(titleShown(), 0);
  EXPECT_FALSE(buttonShown("previous"));
  EXPECT_TRUE(buttonShown("next"));
}

// The menu lock is taken before either window is shown, and both windows get clicks in the same
// frame, yet both are expected to answer 0.
TEST_F(MainMenuWindowsTest, AWindowWaitingForTheLockAnswersNothing) {
  GUIHelpWindow* help =
      Make<GUIHelpWindow>(engine_, audio_.get(), data_.get(), tools_.get(), manager_.get(), container_);
  GUIMainMenuWindow* menu = MainMenu();
  manager_->Acquire(nullptr);
  help->Show(6);
  menu->Show(1);
  Frame();
  ClickAll(help, {"button_0"});
  ClickAll(menu, {"start"});
  Frame();
  EXPECT_EQ(help->result, 0u);
  EXPECT_EQ(menu->result, 0u);
}

}  // namespace
}  // namespace Puzzle::windowstest
