// The profile windows: the list's slots and scroll for a number of players, picking a player (saved at
// once, marked in the same frame), the list's answers, and the name dialogs: create, the name conflict
// and back with the name kept, rename (its own name in another case is no conflict), delete down to no
// player, where the new-profile window's back leads to the exit window.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "MenuWindowFixture.h"
#include "WindowFiles.h"
#include "engine/gui/GUIEditBox.h"
#include "engine/gui/GUISlider.h"
#include "framework/ProfileBase.h"
#include "game/windows/GUIProfileDialogs.h"
#include "game/windows/GUIProfilesWindow.h"
#include "tools/gui/GUITextControl.h"

namespace Puzzle::windowstest {
namespace {

// Counts down so slot 0 is the top button: slot 0 maps to "button_profile_11" and slot 2 to
// "button_profile_09". Slots 0 to 11 match the twelve buttons that SetUp writes, and always give
// two digits.
std::string SlotSuffix(int slot) {
  char number[8];
  std::snprintf(number, sizeof(number), "%02d", 11 - slot);
  return std::string("/window/text_area/button_profile_") + number;
}

class ProfileWindowsTest : public MenuWindowFixture {
 protected:
  // Writes twelve profile buttons, "button_profile_00" to "_11", each with a title in font
  // common_0. It then writes the list window around them and the four dialogs, all before Start().
  void SetUp() override {
    WriteFonts();
    std::string slots;
    for (int n = 0; n < 12; ++n) {
      char number[8];
      std::snprintf(number, sizeof(number), "%02d", n);
      slots += ButtonXml(std::string("button_profile_") + number,
                         "<text_label name=\"title\" font=\"common_0\" text=\"'-'\"/>");
    }
    WriteWindow("profiles.xml",
                Window("window_profiles", "<window name=\"text_area\">" + slots + "</window>" +
                                              Scroll("scroll") + ButtonXml("create") + ButtonXml("rename") +
                                              ButtonXml("delete") + ButtonXml("done")));
    WriteWindow("new_profile.xml",
                Window("window_new_profile", Edit("name") + Titled("button_0") + ButtonXml("button_1")));
    WriteWindow("rename_profile.xml", Window("window_rename_profile",
                                             Edit("name") + ButtonXml("button_0") + ButtonXml("button_1")));
    WriteWindow("delete_profile.xml",
                Window("window_delete_profile", Text("text", "'Delete %PROFILE_NAME%?'") +
                                                    ButtonXml("button_0") + ButtonXml("button_1")));
    WriteWindow("name_conflict.xml", Window("window_profile_name_conflict", ButtonXml("button_0")));
    Start();
  }

  // Passes the fixture's shared services first, then any extra constructor arguments, such as the
  // profile manager.
  template <typename T, typename... Extra>
  T* MakeWindow(Extra... extra) {
    return Make<T>(engine_, audio_.get(), data_.get(), tools_.get(), manager_.get(), container_, extra...);
  }
  // Each call builds a new list window over the fixture's profile manager.
  GUIProfilesWindow* List() { return MakeWindow<GUIProfilesWindow>(Profiles()); }
  void AddPlayers(const std::vector<std::wstring>& names) {
    for (const std::wstring& name : names) {
      Profiles()->AddProfile(name);
    }
  }
  // The name must already exist, because FindProfile's result goes straight to SetCurrentProfile.
  void MakeCurrent(const std::wstring& name) {
    Profiles()->SetCurrentProfile(Profiles()->FindProfile(name), false);
  }
  // Gives an empty string when no player is current, so tests can compare after deleting every
  // player without a null check.
  std::wstring Current() {
    return Profiles()->GetCurrentProfile() != nullptr ? Profiles()->GetCurrentProfile()->GetName() : L"";
  }
  // Shows a window and runs frames until it answers input.
  void Settle(GUIMenuWindow* window) {
    Frame();
    ASSERT_TRUE(window->IsActive());
    Frame();
  }
  // Control names are absolute: the window's own name followed by the suffix.
  Button* ButtonOf(GUITools::GUIWindowBase* window, const std::string& suffix) {
    return window->GetButton(window->GetName() + suffix);
  }
  GUITools::GUITextControl* SlotTitle(GUIProfilesWindow* list, int slot) {
    return list->GetTextControl(list->GetName() + SlotSuffix(slot) + "/title");
  }
  GUIEditBox* NameField(GUITools::GUIWindowBase* window) {
    return window->GetEditBox(window->GetName() + "/window/name");
  }
};

// Each row gives a player count with the scroll's expected count and enabled state. Twelve players
// fit the twelve slots and leave the scroll off. Thirteen turn it on, and fourteen raise its count
// to 3.
TEST_F(ProfileWindowsTest, SlotsAndScrollFollowTheNumberOfPlayers) {
  struct Row {
    int players;
    std::uint32_t scrollCount;
    bool scrollEnabled;
  };
  // Reset and SetUp rebuild the rig for each row, so players from earlier rows do not pile up.
  for (const Row row : {Row{3, 2, false}, Row{12, 2, false}, Row{13, 2, true}, Row{14, 3, true}}) {
    SCOPED_TRACE(row.players);
    Reset();
    SetUp();
    std::vector<std::wstring> names;
    // Players are added in descending order. With 3 players that is P102, P101, P100. The manager
    // must sort them to P100, P101, P102 for names[1] to be P101.
    for (int i = row.players - 1; i >= 0; --i) {
      names.push_back(L"P" + std::to_wstring(100 + i));
    }
    AddPlayers(names);
    MakeCurrent(L"P101");
    names.clear();
    for (const auto& profile : Profiles()->GetProfiles()) {
      names.push_back(profile->GetName());
    }
    ASSERT_EQ(names[1], L"P101") << "the manager keeps its list sorted";
    GUIProfilesWindow* list = List();
    list->Show(6);
    Settle(list);

    // The current player is moved to the front and the rest keep the manager's order. With 3
    // players: P101, P100, P102.
    std::vector<std::wstring> expected = names;
    expected.erase(expected.begin() + 1);
    expected.insert(expected.begin(), L"P101");
    EXPECT_EQ(list->GetNames(), expected) << "the current player first, then the list's order";
    // Slots past the player count must be both disabled and hidden. Titles are checked only on the
    // slots in use.
    for (int slot = 0; slot < 12; ++slot) {
      const bool used = slot < row.players;
      EXPECT_EQ(list->IsControlEnabled(list->GetName() + SlotSuffix(slot)), used) << slot;
      EXPECT_EQ(ButtonOf(list, SlotSuffix(slot))->visible != 0, used) << slot;
      if (used) {
        EXPECT_EQ(SlotTitle(list, slot)->text, expected[static_cast<std::size_t>(slot)]) << slot;
      }
    }
    GUIScroll* scroll = list->GetScroll("window_profiles/window/scroll");
    EXPECT_EQ(scroll->count, row.scrollCount);
    EXPECT_EQ(scroll->IsEnabled(), row.scrollEnabled);
    EXPECT_EQ(scroll->reversed, 1);
    // Slot 0 holds the current player. Its button is disabled, so the current player cannot be
    // picked again.
    EXPECT_EQ(SlotTitle(list, 0)->fontName, "common_1") << "the current player is marked";
    EXPECT_FALSE(ButtonOf(list, SlotSuffix(0))->IsEnabled());

    // Only the 14-player row can scroll. Position 2 moves every slot two entries on, so slot 0
    // shows expected[2].
    if (row.players == 14) {
      scroll->SetPosition(2);
      Frame();
      for (int slot = 0; slot < 12; ++slot) {
        EXPECT_EQ(SlotTitle(list, slot)->text, expected[static_cast<std::size_t>(slot + 2)]) << slot;
      }
    }
  }
}

// The list is Anna, Bo, Cy, so slot 2 is Cy. Hovering is forced through buttonState rather than
// pointer input, and only the hovered title takes common_2.
TEST_F(ProfileWindowsTest, PickingAPlayerMakesItCurrentAndSavesTheList) {
  AddPlayers({L"Anna", L"Bo", L"Cy"});
  MakeCurrent(L"Anna");
  GUIProfilesWindow* list = List();
  list->Show(6);
  Settle(list);
  ButtonOf(list, SlotSuffix(2))->buttonState = Button::kHover;
  Frame();
  EXPECT_EQ(SlotTitle(list, 2)->fontName, "common_2") << "hovered";
  EXPECT_EQ(SlotTitle(list, 1)->fontName, "common_0");

  // The pick makes Cy current and marks its slot in the same frame. The window's result stays 0,
  // so picking gives no answer of its own.
  Click(ButtonOf(list, SlotSuffix(2)));
  Frame();
  EXPECT_EQ(Current(), list->GetNames()[2]);
  EXPECT_EQ(SlotTitle(list, 2)->fontName, "common_1") << "marked in the same frame";
  EXPECT_FALSE(ButtonOf(list, SlotSuffix(2))->IsEnabled());
  EXPECT_EQ(list->result, 0u);
  // Anna's slot goes back to common_0 and becomes clickable only one frame later.
  Frame();
  EXPECT_EQ(SlotTitle(list, 0)->fontName, "common_0") << "the slots before it follow in the next frame";
  EXPECT_TRUE(ButtonOf(list, SlotSuffix(0))->IsEnabled());
  EXPECT_EQ(list->GetNames()[0], L"Anna") << "the list keeps its order until the next show";

  // The saved list names the new current player.
  const std::wstring picked = Current();
  // A second manager reads the same save folder. The new current player must therefore be on disk
  // from the pick alone, with no further save call.
  ProfileManager reread(engine_, audio_.get(), rig_->Folder().Win("save"));
  ASSERT_NE(reread.GetCurrentProfile(), nullptr);
  EXPECT_EQ(reread.GetCurrentProfile()->GetName(), picked);
}

// Each row clicks one or two buttons within a single frame. Rename and delete pass the current
// player's name on; create and done pass an empty name.
TEST_F(ProfileWindowsTest, ListButtonsAnswerAndHandTheCurrentNameOn) {
  AddPlayers({L"Anna", L"Bo"});
  MakeCurrent(L"Bo");
  GUIProfilesWindow* list = List();
  list->Show(6);
  Settle(list);
  const struct {
    std::vector<std::string> clicked;
    std::uint32_t answer;
    std::wstring name;
  } rows[] = {
      {{"create"}, 6, L""}, {{"rename"}, 7, L"Bo"},       {{"delete"}, 8, L"Bo"},
      {{"done"}, 3, L""},   {{"done", "create"}, 3, L""}, {{"rename", "delete"}, 8, L"Bo"},
  };
  // Two clicks in one frame are settled by the window's fixed order, not by click order. "done"
  // wins over "create", and "delete" wins over "rename".
  for (const auto& row : rows) {
    list->Show(6);  // clears the handed-on name
    for (const std::string& button : row.clicked) {
      Click(ButtonOf(list, "/window/" + button));
    }
    Frame();
    EXPECT_EQ(list->result, row.answer) << testing::PrintToString(row.clicked);
    EXPECT_EQ(list->name, row.name);
  }
}

// While a player exists, the back button of the new-profile window is titled with the cancel key.
TEST_F(ProfileWindowsTest, ATakenNameGoesThroughTheConflictAndBackWithTheNameKept) {
  AddPlayers({L"Anna"});
  MakeCurrent(L"Anna");
  auto* create = MakeWindow<GUINewProfileWindow>(Profiles());
  auto* conflict = MakeWindow<GUIProfileNameConflictWindow>();
  create->ShowWithFlag(10, true);
  Settle(create);
  EXPECT_EQ(create->GetTextControl("window_new_profile/window/button_0/title")->keyExpression,
            "common/cancel");
  // " ANNA " clashes with Anna because blanks and letter case are ignored. The answer is 9, and no
  // profile is added.
  NameField(create)->SetText(L" ANNA ");
  PressEnter();
  Frame();
  EXPECT_EQ(create->result, 9u) << "letter case and blanks do not make a new name";
  EXPECT_EQ(Profiles()->GetProfiles().size(), 1u);

  // The conflict window, opened with 11, answers 6.
  create->Hide();
  conflict->Show(11);
  Frame();
  Settle(conflict);
  PressEnter();
  Frame();
  EXPECT_EQ(conflict->result, 6u) << "back to the new-profile window";
  conflict->Hide();
  // Showing with false keeps the typed text. Showing with true, as in the later step, empties the
  // field.
  create->ShowWithFlag(14, false);
  Settle(create);
  EXPECT_EQ(NameField(create)->text, L" ANNA ") << "the name survives the trip";

  // The frame between typing and clicking lets the window read the new text before the click.
  NameField(create)->SetText(L"Bea");
  Frame();
  Click(ButtonOf(create, "/window/button_1"));
  Frame();
  EXPECT_EQ(create->result, 5u);
  EXPECT_EQ(Current(), L"Bea");

  // Back from the new-profile window answers 5 while a player still exists.
  create->ShowWithFlag(10, true);
  Settle(create);
  EXPECT_EQ(NameField(create)->text, L"");
  Click(ButtonOf(create, "/window/button_0"));
  Frame();
  EXPECT_EQ(create->result, 5u) << "back to the list";
}

// Rows run in order on one window. "anna" is Anna's own name in another case: it answers 5 and
// keeps the name "Anna". "bo" clashes with Bo and answers 9. Blanks give no answer. " Cleo " is
// trimmed and renames the current player.
TEST_F(ProfileWindowsTest, RenameKeepsItsOwnNameAndRefusesAnothersName) {
  AddPlayers({L"Anna", L"Bo"});
  MakeCurrent(L"Anna");
  auto* rename = MakeWindow<GUIRenameProfileWindow>(Profiles());
  auto* conflict = MakeWindow<GUIProfileNameConflictWindow>();
  rename->ShowWithName(10, true, L"Anna");
  Settle(rename);
  EXPECT_EQ(NameField(rename)->text, L"Anna");
  const struct {
    std::wstring typed;
    std::uint32_t answer;
    std::wstring current;
  } rows[] = {
      {L"anna", 5, L"Anna"},
      {L"bo", 9, L"Anna"},
      {L"   ", 0, L"Anna"},
      {L" Cleo ", 5, L"Cleo"},
  };
  for (const auto& row : rows) {
    NameField(rename)->SetText(row.typed);
    Frame();
    Click(ButtonOf(rename, "/window/button_1"));
    Frame();
    EXPECT_EQ(rename->result, row.answer);
    EXPECT_EQ(Current(), row.current);
  }
  Click(ButtonOf(rename, "/window/button_0"));
  Frame();
  EXPECT_EQ(rename->result, 5u);

  // Opened with 12, the conflict window answers 7. Opened with 11 in the test before, it answered
  // 6.
  rename->Hide();
  conflict->Show(12);
  Frame();
  Settle(conflict);
  Click(ButtonOf(conflict, "/window/button_0"));
  Frame();
  EXPECT_EQ(conflict->result, 7u) << "back to the rename window";
}

// The delete dialog swaps %PROFILE_NAME% for the name inside curly quotes.
TEST_F(ProfileWindowsTest, DeletingTheLastPlayerLeadsToANewOneOrTheExit) {
  AddPlayers({L"Anna", L"Bo"});
  MakeCurrent(L"Anna");
  auto* remove = MakeWindow<GUIDeleteProfileWindow>(Profiles());
  auto* create = MakeWindow<GUINewProfileWindow>(Profiles());
  remove->ShowWithName(10, L"Anna");
  Settle(remove);
  EXPECT_EQ(remove->GetTextControl("window_delete_profile/window/text")->lines,
            std::vector<std::wstring>{L"Delete \u201CAnna\u201D?"});
  Click(ButtonOf(remove, "/window/button_0"));
  Frame();
  EXPECT_EQ(remove->result, 5u);
  EXPECT_EQ(Profiles()->GetProfiles().size(), 2u) << "back deletes nothing";

  // Both buttons are clicked in one frame. The delete still happens, and the answer is 5 because
  // Bo is left.
  Click(ButtonOf(remove, "/window/button_1"));
  Click(ButtonOf(remove, "/window/button_0"));
  Frame();
  EXPECT_EQ(remove->result, 5u) << "one player is left";
  EXPECT_EQ(Current(), L"Bo");

  // Deleting the only player answers 6 and leaves the manager empty.
  remove->ShowWithName(10, L"Bo");
  Frame();
  Click(ButtonOf(remove, "/window/button_1"));
  Frame();
  EXPECT_EQ(remove->result, 6u) << "none left: a new player";
  EXPECT_TRUE(Profiles()->GetProfiles().empty());

  remove->Hide();
  // With no player left, the back button's title switches to the exit key, and back answers 4
  // instead of 5.
  create->ShowWithFlag(13, true);
  Frame();
  Settle(create);
  GUITools::GUITextControl* backTitle = create->GetTextControl("window_new_profile/window/button_0/title");
  EXPECT_EQ(backTitle->keyExpression, "common/exit");
  EXPECT_EQ(backTitle->text, L"Exit");
  Click(ButtonOf(create, "/window/button_0"));
  Frame();
  EXPECT_EQ(create->result, 4u) << "to the exit window";
}

}  // namespace
}  // namespace Puzzle::windowstest
