// The options window: volumes to scroll positions, live volumes (small moves ignored), the looping
// slider sound while dragging (stopped by closing the window mid-drag), video-mode stepping without
// wrap-around, OK (settings applied, the mode change issued), defaults (window stays open), cancel (volumes
// of the show restored), and a window-mode switch made elsewhere showing in the full-screen box.
#include <gtest/gtest.h>

#include <string>

#include "MenuWindowFixture.h"
#include "WindowFiles.h"
#include "engine/config/Config.h"
#include "engine/gui/GUISlider.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "framework/ProfileBase.h"
#include "game/windows/GUIOptionsWindow.h"
#include "tools/gui/GUITextControl.h"

namespace Puzzle::windowstest {
namespace {

// Writes an options layout with two scrolls, a full-screen box, a mode label with step buttons and
// three buttons. A current profile is made before the window is built because OK stores the sound
// volume in it. The scroll and box pointers are fetched once and reused by every test.
class OptionsWindowTest : public MenuWindowFixture {
 protected:
  void SetUp() override {
    WriteFonts();
    // Both scrolls share the same size and thumb attributes.
    const std::string scroll = " size=\"200 20\" toddler_size=\"10 10\" toddler_max_position=\"190 0\"";
    WriteWindow("options.xml",
                Window("window_options",
                       "<scroll name=\"sound\"" + scroll + "/><scroll name=\"music\"" + scroll + "/>" +
                           CheckBox("fullscreen") + "<window name=\"video_mode\">" + Text("text", "'?'") +
                           "</window>" + ButtonXml("decrease_video_mode") + ButtonXml("increase_video_mode") +
                           ButtonXml("button_0") + ButtonXml("button_1") + ButtonXml("button_2")));
    Start();
    Profiles()->SetCurrentProfile(Profiles()->AddProfile(L"Anna"), false);
    options_ = Make<GUIOptionsWindow>(engine_, audio_.get(), data_.get(), tools_.get(), manager_.get(),
                                      container_, Profiles());
    sound_ = options_->GetScroll("window_options/window/sound");
    music_ = options_->GetScroll("window_options/window/music");
    box_ = options_->GetCheckBox("window_options/window/fullscreen");
  }
  // Show with opener 6, one frame to become active, then a second frame before the tests act on
  // the window.
  void Open() {
    options_->Show(6);
    Frame();
    ASSERT_TRUE(options_->IsActive());
    Frame();
  }
  // A frame, then the sound manager runs the queued sound requests.
  void SoundFrame() {
    Frame();
    engine_->GetSoundManager()->Update(true);
  }
  Button* ButtonOf(const std::string& name) { return options_->GetButton("window_options/window/" + name); }
  std::wstring ModeLabel() { return options_->GetTextControl("window_options/window/video_mode/text")->text; }
  Config* GetConfig() { return engine_->GetConfig(); }

  GUIOptionsWindow* options_ = nullptr;
  GUIScroll* sound_ = nullptr;
  GUIScroll* music_ = nullptr;
  GUICheckBox* box_ = nullptr;
};

// Positions are the volume times 1000, truncated and clamped to 0..1000. For example, 0.3149 gives
// 314, 0.0019 gives 1, 1.5 gives 1000 and -0.2 gives 0. This range gives each scroll 1001
// positions.
TEST_F(OptionsWindowTest, VolumesMapToScrollPositionsTruncated) {
  const struct {
    float volume;
    std::uint32_t position;
  } rows[] = {{0.0f, 0},   {0.315f, 315}, {0.3149f, 314}, {0.0019f, 1},
              {0.5f, 500}, {1.0f, 1000},  {1.5f, 1000},   {-0.2f, 0}};
  for (const auto& row : rows) {
    EXPECT_EQ(GUIOptionsWindow::VolumeToPosition(row.volume), row.position) << row.volume;
  }
  EXPECT_EQ(sound_->count, 1001u);
  EXPECT_EQ(music_->count, 1001u);
  EXPECT_EQ(sound_->step, 30u);
  // Three video modes are expected, the ones the stepping test labels 640x480, 800x600 and
  // 1024x768.
  EXPECT_EQ(options_->modes.size(), 3u);

  audio_->SetSoundVolume(0.315f);
  audio_->SetMusicVolume(0.75f);
  Open();
  EXPECT_EQ(sound_->GetPosition(), 315u);
  EXPECT_EQ(music_->GetPosition(), 750u);
  EXPECT_FLOAT_EQ(audio_->GetSoundVolume(), 0.315f) << "opening moves no volume";
}

// Positions 800 and 100 set the volumes to 0.8 and 0.1 on the next frame. A volume of 0.8004 still
// maps to position 800, so the window leaves it alone. Cancel (button_0) answers 3 and restores
// the volumes held at Show.
TEST_F(OptionsWindowTest, ScrollsSetTheVolumesAtOnceAndCancelBringsThemBack) {
  audio_->SetSoundVolume(0.5f);
  audio_->SetMusicVolume(0.25f);
  Open();
  sound_->SetPosition(800);
  music_->SetPosition(100);
  Frame();
  EXPECT_FLOAT_EQ(audio_->GetSoundVolume(), 0.8f);
  EXPECT_FLOAT_EQ(audio_->GetMusicVolume(), 0.1f);

  audio_->SetSoundVolume(0.8004f);  // within the scroll's rounding
  Frame();
  EXPECT_FLOAT_EQ(audio_->GetSoundVolume(), 0.8004f) << "small differences leave the volume alone";

  Click(ButtonOf("button_0"));
  Frame();
  EXPECT_EQ(options_->result, 3u);
  EXPECT_FLOAT_EQ(audio_->GetSoundVolume(), 0.5f);
  EXPECT_FLOAT_EQ(audio_->GetMusicVolume(), 0.25f);
}

// Pressing the thumb is simulated through pressedFlag. The loop plays only while the sound
// scroll's thumb is held, and the music scroll's thumb never starts it.
TEST_F(OptionsWindowTest, DraggingTheSoundScrollPlaysTheSliderLoop) {
  Open();
  ASSERT_NE(sound_->thumb, nullptr);
  SoundFrame();
  EXPECT_EQ(audio_->GetSoundState(kSliderSound), Sound::kStopped);
  sound_->thumb->pressedFlag = 1;
  SoundFrame();
  EXPECT_EQ(audio_->GetSoundState(kSliderSound), Sound::kPlaying);
  SoundFrame();
  EXPECT_EQ(audio_->GetSoundState(kSliderSound), Sound::kPlaying);
  sound_->thumb->pressedFlag = 0;
  SoundFrame();
  EXPECT_EQ(audio_->GetSoundState(kSliderSound), Sound::kStopped);
  ASSERT_NE(music_->thumb, nullptr);
  music_->thumb->pressedFlag = 1;
  SoundFrame();
  EXPECT_EQ(audio_->GetSoundState(kSliderSound), Sound::kStopped) << "only the sound scroll plays it";
  music_->thumb->pressedFlag = 0;

  // Closed with the thumb still held, the window stops the loop it started: no frame of its own follows
  // to see the thumb let go.
  sound_->thumb->pressedFlag = 1;
  SoundFrame();
  ASSERT_EQ(audio_->GetSoundState(kSliderSound), Sound::kPlaying);
  // Hide while the flag is still set; the next SoundFrame must find the loop stopped.
  options_->Hide();
  SoundFrame();
  EXPECT_FALSE(options_->IsActive());
  EXPECT_EQ(audio_->GetSoundState(kSliderSound), Sound::kStopped) << "a closed window leaves no loop behind";
}

// Starting from 800x600 with full screen off, decreasing twice stops at 640x480 and increasing
// stops at 1024x768. The config is untouched until OK.
TEST_F(OptionsWindowTest, ModesStepWithoutWrappingAndOkAppliesThem) {
  ASSERT_EQ(GetConfig()->v_mode, "800x600x32");
  GetConfig()->v_fullscreen = 0;
  Open();
  EXPECT_EQ(ModeLabel(), L"800x600") << "the mode's own label, not a text key";
  EXPECT_EQ(box_->checked, 0);
  const struct {
    const char* button;
    const wchar_t* label;
  } steps[] = {{"decrease_video_mode", L"640x480"},
               {"decrease_video_mode", L"640x480"},
               {"increase_video_mode", L"800x600"},
               {"increase_video_mode", L"1024x768"},
               {"increase_video_mode", L"1024x768"}};
  for (const auto& step : steps) {
    Click(ButtonOf(step.button));
    Frame();
    EXPECT_EQ(ModeLabel(), step.label);
    EXPECT_EQ(options_->result, 0u);
  }
  EXPECT_EQ(GetConfig()->v_mode, "800x600x32") << "nothing applied before OK";

  box_->checked = 1;
  sound_->SetPosition(600);
  Frame();
  // The flag is set true beforehand so that OK can be seen clearing it.
  GetConfig()->SetBool("g_update_video_mode", true);
  // OK (button_2) answers 3, writes the chosen mode with "x32", sets full screen from the box and
  // stores the volume of position 600 in the profile.
  Click(ButtonOf("button_2"));
  Frame();
  EXPECT_EQ(options_->result, 3u);
  EXPECT_EQ(GetConfig()->v_mode, "1024x768x32");
  EXPECT_EQ(GetConfig()->v_fullscreen, 1);
  EXPECT_FALSE(GetConfig()->GetBool("g_update_video_mode")) << "the mode change is issued";
  EXPECT_FLOAT_EQ(Profiles()->GetCurrentProfile()->GetSettings().soundVolume, 0.6f) << "kept by the player";
}

// Defaults (button_1) answers nothing and keeps the window active. It ticks full screen, returns
// the label to the configured mode after it was stepped down, and sets the volumes and scroll
// positions to the configured values.
TEST_F(OptionsWindowTest, DefaultsKeepTheWindowOpenAndTickFullScreen) {
  GetConfig()->v_fullscreen = 0;
  audio_->SetSoundVolume(0.9f);
  audio_->SetMusicVolume(0.9f);
  Open();
  Click(ButtonOf("decrease_video_mode"));
  Frame();
  Click(ButtonOf("button_1"));
  Frame();
  EXPECT_EQ(options_->result, 0u);
  EXPECT_EQ(box_->checked, 1);
  EXPECT_EQ(ModeLabel(), L"800x600") << "the configured mode";
  EXPECT_FLOAT_EQ(audio_->GetSoundVolume(), audio_->GetConfiguredSoundVolume());
  EXPECT_EQ(sound_->GetPosition(), GUIOptionsWindow::VolumeToPosition(audio_->GetConfiguredSoundVolume()));
  EXPECT_EQ(music_->GetPosition(), GUIOptionsWindow::VolumeToPosition(audio_->GetConfiguredMusicVolume()));
  EXPECT_TRUE(options_->IsActive());
}

TEST_F(OptionsWindowTest, AWindowModeSwitchElsewhereShowsInTheBox) {
  GetConfig()->v_fullscreen = 0;
  Open();
  options_->Hide();
  Frame();
  // The full-screen setting changes while the window is hidden, with v_window_change_mode false;
  // one frame must then tick the box.
  GetConfig()->v_fullscreen = 1;
  GetConfig()->SetBool("v_window_change_mode", false);
  Frame();
  EXPECT_EQ(box_->checked, 1) << "while the window is closed too";
  // The flag is set back to true after the check.
  GetConfig()->SetBool("v_window_change_mode", true);
}

}  // namespace
}  // namespace Puzzle::windowstest
