// The content catalogue: themes and puzzles found on disk and in a pack, lower-cased theme names,
// pictures told from previews by name, the previews queued in the keeper, the price files' errors, and
// the file names of a selection, including selections from a larger catalogue.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Error.h"
#include "framework/AudioManager.h"
#include "game/Content.h"
#include "game/GameLogicData.h"
#include "game/Profile.h"
#include "platform/headless/HeadlessAudio.h"
#include "tests/support/EngineRig.h"
#include "tools/game/DataKeeper.h"
#include "tools/pack/PackBuilder.h"

namespace Puzzle {
namespace {

// Checks how Content builds its catalogue from an engine rig's data folder plus a pack file, and
// how it turns a profile's selection into file names. The fixture writes loose files and collects
// pack entries first. Make then writes the pack, starts the engine, creates the DataKeeper and
// constructs Content, in that order, so anything put in pack_ before Make ends up packed. Bad
// price files surface as FileError from the Content constructor, while an empty theme folder is a
// FatalError. The selection tests rely on ProfileManager saving profiles to, and reloading them
// from, the same save folder.
std::vector<std::uint8_t> Bytes(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Wraps the price elements in a <content> root; the format-error rows show the prices are read
// only under this element, so a <prices> root fails.
std::string Prices(const std::string& inner) {
  return "<content>" + inner + "</content>\n";
}

class ContentTest : public testing::Test {
 protected:
  // Each test gets the rig's folder as its user data folder and starts from a freshly reset
  // headless audio state.
  ContentTest() {
    rig_.UseAsUserDataFolder();
    platform::headless::ResetAudio();
  }
  ~ContentTest() override {
    // The keeper is dropped first, while the rig that started its engine is still alive and before
    // audio is reset; left to member destruction, it would go only after this body has run.
    keeper_.reset();
    platform::headless::ResetAudio();
  }

  // Two themes and two puzzles, one of each only in the pack.
  void WriteCatalogue() {
    // Forest holds two pictures, their previews, two names that count as previews only once
    // lower-cased, and two files that are not pictures; PreviewShots shows that a folder name
    // containing Preview does not turn its pictures into previews.
    rig_.Write("data/themes/themes.xml",
               Prices("<theme_cost>1000</theme_cost><picture_cost>250</picture_cost>"));
    for (const char* name : {"00.jpg", "00_preview.jpg", "01.jpg", "01_preview.jpg", "Preview.JPG",
                             "x_PREVIEW.jpg", "00.xml", "notes.txt"}) {
      rig_.Write(std::string("data/themes/Forest/") + name, "x");
    }
    rig_.Write("data/themes/PreviewShots/00.jpg", "x");
    rig_.Write("data/themes/PreviewShots/00_preview.jpg", "x");
    rig_.Write("data/puzzles/00/puzzle.xml", Prices("<puzzle_cost>0</puzzle_cost>"));
    rig_.Write("data/puzzles/00/puzzle_00.pzf", "x");
    // The pack uses backslash paths; the Sea theme and puzzle 01, with its size-02 shape file,
    // exist only here, so they reach the catalogue only through the pack.
    pack_ = {{"data\\themes\\Sea\\00.jpg", Bytes("x")},
             {"data\\themes\\Sea\\00_preview.jpg", Bytes("x")},
             {"data\\puzzles\\01\\puzzle.xml", Bytes(Prices("<puzzle_cost>700</puzzle_cost>"))},
             {"data\\puzzles\\01\\puzzle_02.pzf", Bytes("x")}};
  }

  void WritePack() {
    // Built from pack_ as it stands now, so it must come after any change to pack_ and before the
    // engine starts.
    const std::vector<std::uint8_t> bytes = packtool::BuildPack(pack_);
    rig_.Write("Data/pack0.pak", std::string(bytes.begin(), bytes.end()));
  }

  std::unique_ptr<Content> Make(ProfileManager* profiles = nullptr) {
    WritePack();
    // The engine starts only after the pack is on disk, so it sees pack0.pak; the keeper needs the
    // engine, and Content needs both, which fixes this order.
    engine_ = &rig_.Start();
    keeper_ = std::make_unique<GameTools::DataKeeper>(engine_, "en", false);
    return std::make_unique<Content>(engine_, profiles, keeper_.get());
  }

  testsupport::EngineRig rig_;
  // Entries that WritePack turns into Data/pack0.pak.
  std::vector<packtool::PackEntry> pack_;
  // Set by Make, or by a test that starts the rig itself.
  CorvantisEngine::Engine* engine_ = nullptr;
  std::unique_ptr<GameTools::DataKeeper> keeper_;
};

TEST_F(ContentTest, ScansThemesAndPuzzlesFromDiskAndPack) {
  WriteCatalogue();
  std::unique_ptr<Content> content = Make();

  // Forest and previewshots come from disk, and sea from the pack.
  EXPECT_EQ(content->themeCount, 3u);
  EXPECT_EQ(content->themeNames, (std::vector<std::string>{"forest", "previewshots", "sea"}))
      << "names are lower-cased";
  // 00.jpg and 01.jpg; Preview.JPG and x_PREVIEW.jpg are previews by their lower-cased names; a theme
  // folder's own name does not make its pictures previews.
  EXPECT_EQ(content->pictureCounts, (std::vector<std::uint32_t>{2, 1, 1}));
  EXPECT_EQ(content->themeCost, 1000);
  EXPECT_EQ(content->pictureCost, 250);
  // Puzzle 00's cost of 0 comes from disk, and puzzle 01's 700 from the pack.
  EXPECT_EQ(content->puzzleCount, 2u);
  EXPECT_EQ(content->puzzleCosts, (std::vector<std::int32_t>{0, 700}));

  // The previews are queued, not made: they appear with the keeper's load.
  EXPECT_FALSE(keeper_->HasShaderUser("themes/forest/preview_00"));
  // Load and WaitForLoad run the queued work, so the previews exist before they are checked.
  keeper_->Load();
  keeper_->WaitForLoad();
  for (const char* name : {"themes/forest/preview_00", "themes/forest/preview_01", "themes/sea/preview_00",
                           "themes/previewshots/preview_00", "puzzles/00/preview", "puzzles/01/preview"}) {
    EXPECT_TRUE(keeper_->HasShaderUser(name)) << name;
  }
  // No preview exists beyond a theme's picture count: forest has two pictures, sea one.
  EXPECT_FALSE(keeper_->HasShaderUser("themes/forest/preview_02"));
  EXPECT_FALSE(keeper_->HasShaderUser("themes/sea/preview_01"));
}

TEST_F(ContentTest, PriceFilesWithoutTheirPriceAreFormatErrors) {
  struct Row {
    std::string themes;
    std::string puzzle;
    std::string message;
    const char* why;
  };
  // Puzzle 00 is always valid, so the errors in the puzzle rows come from puzzle 01 and show that
  // the scan reaches the second puzzle.
  const std::string goodThemes = Prices("<theme_cost>1</theme_cost><picture_cost>2</picture_cost>");
  const std::string goodPuzzle = Prices("<puzzle_cost>3</puzzle_cost>");
  const Row rows[] = {
      {Prices("<picture_cost>2</picture_cost>"), goodPuzzle,
       "Incorrect \"data\\themes\\themes.xml\" file format", "no theme cost"},
      {Prices("<theme_cost>1</theme_cost>"), goodPuzzle, "Incorrect \"data\\themes\\themes.xml\" file format",
       "no picture cost"},
      {"<prices><theme_cost>1</theme_cost><picture_cost>2</picture_cost></prices>", goodPuzzle,
       "Incorrect \"data\\themes\\themes.xml\" file format", "prices under the wrong element"},
      {Prices("<theme_cost>1</theme_cost><picture_cost>-5</picture_cost>"), goodPuzzle,
       "Incorrect \"data\\themes\\themes.xml\" file format", "a negative price"},
      {goodThemes, Prices("<cost>3</cost>"), "Incorrect \"data\\puzzles\\01\\puzzle.xml\" file format",
       "the second puzzle has no price"},
      {goodThemes, Prices("<puzzle_cost>-1</puzzle_cost>"),
       "Incorrect \"data\\puzzles\\01\\puzzle.xml\" file format", "a negative puzzle price"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // A fresh rig for each row, so no files from an earlier row linger; the single theme folder a
    // keeps the catalogue from being empty, so only the prices can fail.
    testsupport::EngineRig rig;
    rig.Write("data/themes/a/00.jpg", "x");
    rig.Write("data/themes/themes.xml", row.themes);
    rig.Write("data/puzzles/00/puzzle.xml", goodPuzzle);
    rig.Write("data/puzzles/01/puzzle.xml", row.puzzle);
    CorvantisEngine::Engine& engine = rig.Start();
    GameTools::DataKeeper keeper(&engine, "en", false);
    try {
      // The constructor itself must throw; reaching the next line means a bad file was accepted.
      Content content(&engine, nullptr, &keeper);
      ADD_FAILURE() << "no error";
    } catch (const CorvantisEngine::FileError& error) {
      // The message names the failing file by its backslash path, whether that is themes.xml or
      // the puzzle's own file.
      EXPECT_EQ(error.GetMessage(), row.message);
    }
  }
}

TEST_F(ContentTest, AnEmptyCatalogueStopsTheStartUp) {
  rig_.Write("data/themes/themes.xml", Prices("<theme_cost>1</theme_cost><picture_cost>2</picture_cost>"));
  rig_.Write("data/puzzles/00/puzzle.xml", Prices("<puzzle_cost>3</puzzle_cost>"));
  // The prices are valid but there is no theme folder, so Make throws FatalError and logs the
  // reason once, with the folder's backslash path.
  EXPECT_THROW(Make(), CorvantisEngine::FatalError) << "no theme folder";
  EXPECT_EQ(rig_.CountLogged("No themes found in \"data\\themes\""), 1);
}

TEST_F(ContentTest, FileNamesFollowTheSelectionAndFallBackInsideTheCatalogue) {
  WriteCatalogue();
  std::unique_ptr<GameFramework::AudioManager> audio;
  std::unique_ptr<ProfileManager> profiles;
  std::unique_ptr<Content> content;
  {
    // Same order as Make, plus an AudioManager and a ProfileManager whose current profile gives
    // Content a selection to read.
    WritePack();
    engine_ = &rig_.Start();
    audio = std::make_unique<GameFramework::AudioManager>(engine_);
    profiles = std::make_unique<ProfileManager>(engine_, audio.get(), rig_.Folder().Win("save"));
    profiles->SetCurrentProfile(profiles->AddProfile(L"Anna"), false);
    keeper_ = std::make_unique<GameTools::DataKeeper>(engine_, "en", false);
    content = std::make_unique<Content>(engine_, profiles.get(), keeper_.get());
  }
  Profile* profile = profiles->GetCurrent();
  ASSERT_NE(profile, nullptr);

  struct Row {
    std::uint32_t theme, picture, puzzle, size;
    const char* picturePath;
    const char* shapePath;
    const char* why;
  };
  // A picture path is the theme folder plus a two-digit picture index; a shape path is the puzzle
  // folder plus puzzle_ and a two-digit size. Sizes 12 and 01 have no file, so the name is
  // composed from the numbers rather than looked up. A missing picture falls back to 00 of the
  // same theme, theme 7 falls back to forest while keeping picture 1, and puzzle 9 falls back to
  // 00 while keeping its size.
  const Row rows[] = {
      {0, 0, 0, 0, "data\\themes\\forest\\00", "data\\puzzles\\00\\puzzle_00.pzf", "the first of everything"},
      {0, 1, 1, 2, "data\\themes\\forest\\01", "data\\puzzles\\01\\puzzle_02.pzf",
       "a later picture and puzzle"},
      {2, 0, 1, 12, "data\\themes\\sea\\00", "data\\puzzles\\01\\puzzle_12.pzf", "the packed theme"},
      {2, 1, 0, 0, "data\\themes\\sea\\00", "data\\puzzles\\00\\puzzle_00.pzf", "a picture the theme lacks"},
      {7, 1, 9, 1, "data\\themes\\forest\\01", "data\\puzzles\\00\\puzzle_01.pzf",
       "a theme and a puzzle beyond the catalogue"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    profile->selectedTheme = row.theme;
    profile->selectedPicture = row.picture;
    profile->selectedPuzzle = row.puzzle;
    profile->selectedPuzzleSize = row.size;
    // A fresh level for each row, so no path lingers from the previous one.
    GameLogicData level(engine_, "en", nullptr, nullptr);
    content->BuildFileNames(&level);
    // One picture path serves both the .jpg picture and the .xml colours file.
    EXPECT_EQ(level.picturePath, std::string(row.picturePath) + ".jpg");
    EXPECT_EQ(level.coloursPath, std::string(row.picturePath) + ".xml");
    EXPECT_EQ(level.shapePath, row.shapePath);
  }
  // Content was given the profile manager and the keeper, so it goes first, then the keeper, then
  // the profiles, all before the audio they were given.
  content.reset();
  keeper_.reset();
  profiles.reset();
}

TEST_F(ContentTest, LoadedProfilesChooseOnlyWhatTheCatalogueHolds) {
  WriteCatalogue();
  WritePack();
  engine_ = &rig_.Start();
  GameFramework::AudioManager audio(engine_);
  {
    // These profiles are saved, and this manager is gone before Content is built, so the second
    // manager reads them back from the save folder.
    ProfileManager profiles(engine_, &audio, rig_.Folder().Win("save"));
    auto* anna = static_cast<Profile*>(profiles.AddProfile(L"Anna"));
    anna->selectedTheme = 7;  // beyond the three themes
    anna->selectedPicture = 1;
    anna->selectedPuzzle = 9;
    anna->selectedPuzzleSize = 5;
    anna->Save();
    auto* bo = static_cast<Profile*>(profiles.AddProfile(L"Bo"));
    bo->selectedTheme = 0;
    bo->selectedPicture = 1;
    bo->selectedPuzzle = 1;
    bo->selectedPuzzleSize = 2;  // packed: data\puzzles\01\puzzle_02.pzf
    bo->Save();
    auto* cy = static_cast<Profile*>(profiles.AddProfile(L"Cy"));
    cy->selectedTheme = 2;
    cy->selectedPicture = 1;     // the sea theme has one picture
    cy->selectedPuzzleSize = 3;  // puzzle 00 has no size 3
    cy->Save();
  }
  ProfileManager profiles(engine_, &audio, rig_.Folder().Win("save"));
  keeper_ = std::make_unique<GameTools::DataKeeper>(engine_, "en", false);
  // Building Content checks each loaded profile's selection against the catalogue and corrects it.
  Content content(engine_, &profiles, keeper_.get());
  const auto selection = [&](const wchar_t* name) {
    const auto* profile = static_cast<const Profile*>(profiles.FindProfile(name));
    return std::vector<std::uint32_t>{profile->selectedTheme, profile->selectedPicture,
                                      profile->selectedPuzzle, profile->selectedPuzzleSize};
  };
  // Anna's theme 7 lies beyond the catalogue, so her whole selection returns to zero.
  EXPECT_EQ(selection(L"Anna"), (std::vector<std::uint32_t>{0, 0, 0, 0}));
  // Bo's selection names real files, including the packed puzzle_02.pzf, so it is kept.
  EXPECT_EQ(selection(L"Bo"), (std::vector<std::uint32_t>{0, 1, 1, 2}));
  // Cy keeps theme 2 but loses picture 1 and size 3; unlike BuildFileNames, this check looks at
  // which pictures and sizes exist.
  EXPECT_EQ(selection(L"Cy"), (std::vector<std::uint32_t>{2, 0, 0, 0}));
  // Anna and Cy are corrected and together produce two log lines; Bo produces none.
  EXPECT_EQ(rig_.CountLogged("is not in the catalogue"), 2);
}

}  // namespace
}  // namespace Puzzle
