// The windows over a level in play: the in-game menu's live volumes, slider sound, full-screen box,
// answers and title hand-over (mounts and show offsets by opener), and the pause and confirmation
// windows' answers and title mounts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InGameWindowsFixture.h"
#include "engine/config/Config.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUISlider.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "game/windows/GUIGameLogicDialogWindows.h"
#include "game/windows/GUIGameLogicMenuWindow.h"
#include "platform/headless/HeadlessClock.h"
#include "tools/gui/GUIControl.h"

namespace Puzzle::windowstest {
namespace {

// Root name of the menu window; every control path below is this name plus a suffix such as
// "/window/button_0".
constexpr const char* kMenu = "window_game_logic_menu";

// Builds the file for a confirmation window: a 300 x 200 inner window with button_0 and button_1
// plus the animated and static title mounts. The dialog test treats button_0 as back and button_1
// as confirm.
std::string Dialog(const std::string& name) {
  return "<window name=\"" + name +
         "\"><window name=\"window\" size=\"300 200\"><button name=\"button_0\"/><button "
         "name=\"button_1\"/></window><window name=\"title_mount_animated\"/><window "
         "name=\"title_mount_static\"/></window>\n";
}

// Every window file is written before MakeServices and the menu are made, so the menu is built
// from these layouts.
class GameLogicMenuWindowsTest : public InGameWindowsFixture {
 protected:
  void SetUp() override {
    WriteFonts();
    // The two show offsets, 0.5 and 0.75, are the values the opener test expects for opener 17;
    // opener 16 gives 0 and 0.25, each 0.5 lower.
    WriteWindow("faders.xml",
                "<faders><fader name=\"game_logic_window\" show_offset=\"0.5\"/>"
                "<fader name=\"game_logic_control\" show_offset=\"0.75\"/></faders>\n");
    WriteWindow("window_game_logic_menu.xml",
                "<window name=\"window_game_logic_menu\">\n"
                "  <window name=\"window\" fader=\"game_logic_window\" size=\"400 300\">\n"
                "    <scroll name=\"sound\" size=\"200 20\"/>\n"
                "    <scroll name=\"music\" size=\"200 20\"/>\n"
                "    <check_box name=\"fullscreen\"/>\n"
                "    <button name=\"button_0\" fader=\"game_logic_control\"/>\n"
                "    <button name=\"button_1\" fader=\"game_logic_control\"/>\n"
                "    <button name=\"button_2\" fader=\"game_logic_control\"/>\n"
                "  </window>\n"
                "  <window name=\"title_mount_animated\" fader=\"game_logic_window\"/>\n"
                "  <window name=\"title_mount_static\"/>\n"
                "</window>\n");
    for (const char* name : {"window_game_logic_pause", "window_game_logic_restart",
                             "window_game_logic_menu_exit", "window_game_logic_game_exit"}) {
      WriteWindow(std::string(name) + ".xml", Dialog(name));
    }
    MakeServices();
    // Registers the slider sound before the menu exists, so the sound tests can query its state by
    // name.
    audio_->AddSound(GUIGameLogicMenuWindow::kVolumeSliderSound, "", true, 1);
    menu_ = std::make_unique<GUIGameLogicMenuWindow>(engine_, audio_.get(), profiles_.get(), gameData_.get(),
                                                     tools_.get(), menus_.get(), nullptr);
  }
  // The menu is released before the dialogs, all of which outlive every window that was shown with
  // them.
  void TearDown() override {
    menu_.reset();
    dialogs_.clear();
  }

  // One frame: the window's update, the menu manager's, and the sound manager's queue.
  template <typename Window>
  std::uint32_t Frame(Window& window) {
    // No input is pushed; the window updates before the menu manager in the same step, and the
    // sound manager's queue is flushed afterwards so a play or stop issued this frame shows in
    // GetSoundState at once.
    Step({}, [&] {
      window.Update();
      menus_->Update();
    });
    engine_->GetSoundManager()->Update(true);
    return window.result;
  }
  // Sets each named button's clicked flag, runs one frame and clears them again, so several flags
  // can be tested together to see which answer wins.
  std::uint32_t Click(const std::vector<const char*>& names) {
    for (const char* name : names) {
      menu_->GetButton(std::string(kMenu) + name)->clicked = 1;
    }
    const std::uint32_t answer = Frame(*menu_);
    for (const char* name : names) {
      menu_->GetButton(std::string(kMenu) + name)->clicked = 0;
    }
    return answer;
  }
  // Show alone does not make the menu active; one frame is needed before the checks.
  void OpenMenu(std::uint32_t opener) {
    menu_->Show(opener);
    Frame(*menu_);
    ASSERT_TRUE(menu_->IsActive());
  }
  CorvantisEngine::GUIScroll* Scroll(const char* name) {
    return menu_->GetScroll(std::string(kMenu) + "/window/" + name);
  }
  bool SliderSoundPlaying() const {
    return audio_->GetSoundState(GUIGameLogicMenuWindow::kVolumeSliderSound) ==
           CorvantisEngine::Sound::kPlaying;
  }

  std::unique_ptr<GUIGameLogicMenuWindow> menu_;
  // Kept to the end: the menu manager keeps every menu window in its list.
  std::vector<std::unique_ptr<GUIMenuWindow>> dialogs_;
};

// Positions are truncated thousandths clamped to 0..1000: 0.3149 gives 314, not 315; 1.5 gives
// 1000 and -0.25 gives 0.
TEST(GameLogicMenuVolumeTest, AVolumeShowsAsTruncatedThousandths) {
  struct Row {
    float volume;
    std::uint32_t position;
  };
  for (const Row& row : {Row{1.0f, 1000}, Row{0.0f, 0}, Row{0.3149f, 314}, Row{0.315f, 315}, Row{0.5f, 500},
                         Row{1.5f, 1000}, Row{-0.25f, 0}}) {
    EXPECT_EQ(GUIGameLogicMenuWindow::VolumeToPosition(row.volume), row.position) << row.volume;
  }
}

// With 0.3149 shown as 314, the 0.0009 gap is below 0.001, so opening the menu leaves the stored
// volume untouched. Position 250 of 1001 steps becomes 0.25.
TEST_F(GameLogicMenuWindowsTest, TheScrollsShowAndSetTheVolumesLive) {
  audio_->SetSoundVolume(0.3149f);
  audio_->SetMusicVolume(1.0f);
  OpenMenu(17);
  EXPECT_EQ(Scroll("sound")->GetPosition(), 314u);
  EXPECT_EQ(Scroll("music")->GetPosition(), 1000u);
  EXPECT_EQ(Scroll("sound")->count, 1001u);
  EXPECT_EQ(Scroll("sound")->step, 30u) << "an arrow moves 0.03 of volume";
  EXPECT_FLOAT_EQ(audio_->GetSoundVolume(), 0.3149f) << "a change below 0.001 is not passed on";

  Scroll("sound")->SetPosition(0);
  Scroll("music")->SetPosition(250);
  Frame(*menu_);
  EXPECT_FLOAT_EQ(audio_->GetSoundVolume(), 0.0f);
  EXPECT_FLOAT_EQ(audio_->GetMusicVolume(), 0.25f);
  Scroll("sound")->SetPosition(1000);
  Frame(*menu_);
  EXPECT_FLOAT_EQ(audio_->GetSoundVolume(), 1.0f);

  // Hiding with the resume answer copies the live volumes into the current profile's settings.
  menu_->result = GUIGameLogicMenuWindow::kAnswerResume;
  menu_->Hide();
  EXPECT_FLOAT_EQ(CurrentProfile().GetSettings().soundVolume, 1.0f) << "hiding stores the volumes";
  EXPECT_FLOAT_EQ(CurrentProfile().GetSettings().musicVolume, 0.25f);
}

// Starting at one second and zeroing delta keeps the first play clear of the 0.02 s repeat guard.
TEST_F(GameLogicMenuWindowsTest, DraggingTheSoundThumbPlaysTheSliderSoundUntilReleased) {
  // A sound is not started twice within 0.02 s of the clock: play from one second on.
  platform::headless::SetClockNanoseconds(1000000000);
  engine_->GetTimerManager()->Update();
  engine_->GetTimerManager()->delta = 0.0f;
  OpenMenu(17);
  // Holding the music thumb starts nothing, so only the sound scroll is tied to the slider sound.
  Scroll("music")->thumb->pressedFlag = 1;
  Frame(*menu_);
  EXPECT_FALSE(SliderSoundPlaying()) << "the music scroll plays no sound";
  Scroll("music")->thumb->pressedFlag = 0;

  Scroll("sound")->thumb->pressedFlag = 1;
  Frame(*menu_);
  EXPECT_TRUE(SliderSoundPlaying());
  Frame(*menu_);
  EXPECT_TRUE(SliderSoundPlaying());
  Scroll("sound")->thumb->pressedFlag = 0;
  // Releasing the thumb stops the sound within the same frame, since Frame flushes the sound
  // queue.
  Frame(*menu_);
  EXPECT_FALSE(SliderSoundPlaying());

  // Hidden with the thumb still held, the menu stops the sound it started and then leaves it alone.
  const auto later = [this] {
    platform::headless::StepClockMilliseconds(100);
    engine_->GetTimerManager()->Update();
  };
  later();
  Scroll("sound")->thumb->pressedFlag = 1;
  Frame(*menu_);
  ASSERT_TRUE(SliderSoundPlaying());
  // Hidden while the thumb is still pressed, the menu stops its own loop; a play started
  // afterwards from outside survives five more frames.
  menu_->result = GUIGameLogicMenuWindow::kAnswerResume;
  menu_->Hide();
  Frame(*menu_);
  EXPECT_FALSE(SliderSoundPlaying()) << "a hidden menu leaves no loop behind";
  later();
  audio_->PlaySound(GUIGameLogicMenuWindow::kVolumeSliderSound);
  for (int frame = 0; frame < 5; ++frame) {
    Frame(*menu_);
  }
  EXPECT_TRUE(SliderSoundPlaying()) << "another window's slider sound is not the hidden menu's to stop";
}

// Single clicks map button_0 to 18, button_1 to 17 and button_2 to 19. With several flags set, the
// buttons are tested in order and the last wins: 0 and 1 give 17, all three give 19, none gives 0.
TEST_F(GameLogicMenuWindowsTest, ButtonsAnswerAndTheLastTestedWins) {
  OpenMenu(17);
  EXPECT_EQ(Click({"/window/button_0"}), 18u);
  EXPECT_EQ(Click({"/window/button_1"}), 17u);
  EXPECT_EQ(Click({"/window/button_2"}), 19u);
  EXPECT_EQ(Click({"/window/button_0", "/window/button_1"}), 17u);
  EXPECT_EQ(Click({"/window/button_0", "/window/button_1", "/window/button_2"}), 19u);
  EXPECT_EQ(Click({}), 0u);
}

// The box starts unchecked in windowed mode. A click that leaves it matching the current mode
// issues no change, so v_window_change_mode stays set.
TEST_F(GameLogicMenuWindowsTest, TheFullScreenBoxSwitchesOnlyWhenItDiffers) {
  OpenMenu(17);
  CorvantisEngine::GUICheckBox* box = menu_->GetCheckBox(std::string(kMenu) + "/window/fullscreen");
  CorvantisEngine::Config* config = engine_->GetConfig();
  EXPECT_EQ(box->checked, 0);

  box->clicked = 1;
  Frame(*menu_);
  box->clicked = 0;
  EXPECT_TRUE(config->GetBool("v_window_change_mode")) << "same state: nothing issued";

  // Checked and clicked, the box sets v_fullscreen to 1, clears the change-mode flag and saves
  // Test.ini.
  box->checked = 1;
  box->clicked = 1;
  Frame(*menu_);
  box->clicked = 0;
  EXPECT_EQ(config->v_fullscreen, 1);
  EXPECT_FALSE(config->GetBool("v_window_change_mode"));
  EXPECT_NE(rig_.Folder().Read("Test.ini").find("v_fullscreen 1"), std::string::npos);
}

// The third row repeats opener 17 after 16 to show the offsets are set anew on each Show rather
// than lowered again.
TEST_F(GameLogicMenuWindowsTest, TheOpenerDecidesTheTitleMountAndTheShowOffsets) {
  struct Row {
    std::uint32_t opener;
    bool animated;
    float windowOffset;
    float controlOffset;
  };
  for (const Row& row :
       {Row{17, true, 0.5f, 0.75f}, Row{16, false, 0.0f, 0.25f}, Row{17, true, 0.5f, 0.75f}}) {
    menu_->Show(row.opener);
    EXPECT_EQ(menu_->IsControlEnabled(std::string(kMenu) + "/title_mount_animated"), row.animated)
        << row.opener;
    EXPECT_EQ(menu_->IsControlEnabled(std::string(kMenu) + "/title_mount_static"), !row.animated)
        << row.opener;
    EXPECT_FLOAT_EQ(menu_->GetControl(std::string(kMenu) + "/window")->showOffset, row.windowOffset);
    EXPECT_FLOAT_EQ(menu_->GetControl(std::string(kMenu) + "/title_mount_animated")->showOffset,
                    row.windowOffset);
    EXPECT_FLOAT_EQ(menu_->GetControl(std::string(kMenu) + "/window/button_2")->showOffset,
                    row.controlOffset);
    menu_->Hide();
  }
}

// Answer 19 (button_2, back to play) leaves on the animated mount; 17 and 18 open a confirmation
// and keep the static one. Three frames let each hide finish before the next OpenMenu.
TEST_F(GameLogicMenuWindowsTest, LeavingForPlayUsesTheAnimatedMountAndForAConfirmationTheStaticOne) {
  for (std::uint32_t answer : {19u, 17u, 18u}) {
    OpenMenu(17);
    menu_->result = answer;
    menu_->Hide();
    EXPECT_EQ(menu_->IsControlEnabled(std::string(kMenu) + "/title_mount_animated"), answer == 19) << answer;
    EXPECT_EQ(menu_->IsControlEnabled(std::string(kMenu) + "/title_mount_static"), answer != 19) << answer;
    for (int i = 0; i < 3; ++i) {
      Frame(*menu_);
    }
  }
}

// Each row gives the answer for button_1 (confirm) and button_0 (back), and whether the dialog
// uses the static title mount.
TEST_F(GameLogicMenuWindowsTest, DialogsAnswerTheirButtonsOnlyWhileActiveAndBackWins) {
  struct Row {
    const char* name;
    std::function<GUIMenuWindow*()> make;
    std::uint32_t confirm;  // 0: the window has no confirm button
    std::uint32_t back;
    bool staticMount;
  };
  // A local copy of the engine pointer is captured by reference in the factories below.
  auto* engine = engine_;
  const Row rows[] = {
      {"window_game_logic_pause",
       [&] {
         return new GUIGameLogicPauseWindow(engine, audio_.get(), gameData_.get(), tools_.get(), menus_.get(),
                                            nullptr);
       },
       0, 19, false},
      {"window_game_logic_restart",
       [&] {
         return new GUIGameLogicRestartWindow(engine, audio_.get(), gameData_.get(), tools_.get(),
                                              menus_.get(), nullptr);
       },
       13, 16, true},
      {"window_game_logic_menu_exit",
       [&] {
         return new GUIGameLogicMenuExitWindow(engine, audio_.get(), gameData_.get(), tools_.get(),
                                               menus_.get(), nullptr);
       },
       3, 16, true},
      {"window_game_logic_game_exit",
       [&] {
         return new GUIGameLogicGameExitWindow(engine, audio_.get(), gameData_.get(), tools_.get(),
                                               menus_.get(), nullptr);
       },
       23, 19, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The dialog is owned by dialogs_, so it lives until TearDown even after its row is done.
    dialogs_.emplace_back(row.make());
    GUIMenuWindow* dialog = dialogs_.back().get();
    // Show, Hide, Update and result are reached through this base, which Frame also uses.
    auto* protocol = dynamic_cast<GameFramework::GUIFrameworkWindow*>(dialog);
    ASSERT_NE(protocol, nullptr);
    const std::string name = row.name;
    CorvantisEngine::GUIButton* back = dialog->GetButton(name + "/window/button_0");
    CorvantisEngine::GUIButton* confirm = dialog->GetButton(name + "/window/button_1");

    // Waiting for the lock, the window answers nothing.
    menus_->Acquire(nullptr);
    protocol->Show(5);
    back->clicked = 1;
    EXPECT_EQ(Frame(*protocol), 0u);
    EXPECT_FALSE(dialog->IsActive());
    menus_->Release();
    back->clicked = 0;
    Frame(*protocol);
    ASSERT_TRUE(dialog->IsActive());
    if (row.staticMount) {
      EXPECT_TRUE(dialog->IsControlEnabled(name + "/title_mount_static")) << "shown with the static mount";
    }

    // Confirm alone gives its answer; with back also pressed, back wins, and it still answers once
    // confirm is released; with neither pressed the answer returns to 0.
    confirm->clicked = 1;
    EXPECT_EQ(Frame(*protocol), row.confirm);
    back->clicked = 1;
    EXPECT_EQ(Frame(*protocol), row.back) << "back is tested last";
    confirm->clicked = 0;
    EXPECT_EQ(Frame(*protocol), row.back);
    back->clicked = 0;
    EXPECT_EQ(Frame(*protocol), 0u);

    // Confirming leaves for play or the menu and disables the static mount; answering back
    // re-enables it for the return to the in-game menu.
    if (row.staticMount) {
      protocol->result = row.confirm;
      protocol->Hide();
      EXPECT_FALSE(dialog->IsControlEnabled(name + "/title_mount_static")) << "leaving for play or the menu";
      protocol->Show(5);
      protocol->result = row.back;
      protocol->Hide();
      EXPECT_TRUE(dialog->IsControlEnabled(name + "/title_mount_static")) << "back to the in-game menu";
    } else {
      protocol->Hide();
    }
    // Three frames let the hide finish before the next dialog is made.
    for (int i = 0; i < 3; ++i) {
      Frame(*protocol);
    }
  }
}

}  // namespace
}  // namespace Puzzle::windowstest
