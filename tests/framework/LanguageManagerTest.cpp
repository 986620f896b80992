// The language choice from the registry value and the font folders, and the locale it leaves.
#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/MessageManager.h"
#include "engine/files/FileManager.h"
#include "framework/LanguageManager.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace GameFramework {
namespace {

using namespace CorvantisEngine;

// The registry section that SetRegistry writes and that every LanguageManager in this file is
// given, so the Language value written under it is the one the manager reads.
const char* const kKey = "SOFTWARE\\Pellucan Games\\Brindlewick";

// Points both registry roots at files of a temporary folder and keeps the process locale.
class LanguageManagerTest : public testing::Test {
 protected:
  // The whole process locale is saved before each test because constructing a LanguageManager
  // changes it, as the locale test checks. TearDown restores it so later tests parse and print
  // numbers as before. The two XDG variables send the per-user and machine-wide registry files
  // into the "user" and "machine" folders of the temporary folder.
  void SetUp() override {
    savedLocale_ = std::setlocale(LC_ALL, nullptr);
    environment_.Set("XDG_CONFIG_HOME", folder_.Host("user").string());
    environment_.Set("XDG_CONFIG_DIRS", folder_.Host("machine").string());
    log_ = std::make_unique<MessageManager>("Test", 0, 0, "", "test");
    // The file manager's base is the "game" folder, so the font folders that MakeFontFolder writes
    // under "game/data/ui/fonts/<code>" are the ones the manager looks at.
    files_ = std::make_unique<FileManager>(log_.get(), folder_.Host("game").string(), "");
  }
  void TearDown() override { std::setlocale(LC_ALL, savedLocale_.c_str()); }

  // Writes the registry file for one root ("machine" or "user") with a single section named kKey
  // holding one Language value.
  void SetRegistry(const char* root, const std::string& language) {
    folder_.Write(std::string(root) + "/corvantis/registry.ini",
                  "[" + std::string(kKey) + "]\nLanguage=" + language + "\n");
  }
  // An empty fonts.txt is enough, because only the existence of a code's folder matters to these
  // tests.
  void MakeFontFolder(const std::string& code) {
    folder_.Write("game/data/ui/fonts/" + code + "/fonts.txt", "");
  }

  testsupport::TempFolder folder_;
  std::unique_ptr<MessageManager> log_;
  std::unique_ptr<FileManager> files_;
  std::string savedLocale_;
  testsupport::ScopedEnvironment environment_;
};

TEST_F(LanguageManagerTest, ChoiceFromRegistryAndFontFolders) {
  struct Row {
    const char* why;
    const char* machine;  // registry value per root; null: no value
    const char* user;
    std::vector<std::string> folders;
    const char* expected;
  } rows[] = {
      {"the registry's language with its folder", "fr", nullptr, {"fr", "en"}, "fr"},
      {"a registry language without its folder gives the first folder in table order",
       "fr",
       nullptr,
       {"ge", "ru"},
       "ru"},
      {"no folder at all gives English", "ru", nullptr, {}, "en"},
      {"no registry value: the first folder in table order", nullptr, nullptr, {"sp", "it"}, "it"},
      {"codes compare in lower case", "RU", nullptr, {"ru", "en"}, "ru"},
      {"a code outside the table with a folder gives English", "xx", nullptr, {"xx", "ru"}, "en"},
      {"the per-user value when the machine has none", nullptr, "ge", {"ge", "en"}, "ge"},
      {"the machine-wide value first", "it", "ge", {"it", "ge"}, "it"},
  };
  // Each row starts with no registry files and an empty game folder, so no value or folder from an
  // earlier row is left. For example, row two has registry "fr" and folders "ge" and "ru". The
  // table order is en, ru, ge, fr, it, sp, and "ru" comes before "ge" in it, so "ru" is chosen.
  for (const Row& row : rows) {
    std::filesystem::remove_all(folder_.Host("machine"));
    std::filesystem::remove_all(folder_.Host("user"));
    std::filesystem::remove_all(folder_.Host("game"));
    std::filesystem::create_directories(folder_.Host("game"));
    if (row.machine != nullptr) {
      SetRegistry("machine", row.machine);
    }
    if (row.user != nullptr) {
      SetRegistry("user", row.user);
    }
    for (const std::string& code : row.folders) {
      MakeFontFolder(code);
    }
    // A new manager for each row, because the choice is made when the manager is constructed.
    LanguageManager manager(files_.get(), kKey);
    ASSERT_NE(manager.GetCurrentLanguage(), nullptr) << row.why;
    EXPECT_EQ(manager.GetCurrentLanguage()->code, row.expected) << row.why;
  }
}

TEST_F(LanguageManagerTest, TableAndLookUp) {
  LanguageManager manager(files_.get(), kKey);
  std::vector<std::string> codes;
  for (const auto& language : manager.GetLanguages()) {
    codes.push_back(language->code);
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"en", "ru", "ge", "fr", "it", "sp"}));
  // "FR" finds "fr", so lookup ignores letter case. "de" is not a code in the table, although
  // GetLocaleName("ge") gives the de_DE locale.
  ASSERT_NE(manager.FindLanguage("FR"), nullptr);
  EXPECT_EQ(manager.FindLanguage("FR")->languageId, 0x40Cu);
  EXPECT_EQ(manager.FindLanguage("sp")->name, "spanish");
  EXPECT_EQ(manager.FindLanguage("de"), nullptr);
  EXPECT_EQ(LanguageManager::GetLocaleName("ge"), "de_DE.UTF-8");
}

TEST_F(LanguageManagerTest, LocaleFollowsTheLanguageButNumbersStayC) {
  SetRegistry("machine", "ru");
  MakeFontFolder("ru");
  LanguageManager manager(files_.get(), kKey);
  ASSERT_EQ(manager.GetCurrentLanguage()->code, "ru");

  // The language's own locale where the system has it, else C.UTF-8.
  locale_t probe = ::newlocale(LC_CTYPE_MASK, "ru_RU.UTF-8", static_cast<locale_t>(0));
  // newlocale probes whether the system has ru_RU.UTF-8 without touching the process locale. When
  // the probe fails, the manager is expected to have fallen back to C.UTF-8.
  const std::string expected = probe != static_cast<locale_t>(0) ? "ru_RU.UTF-8" : "C.UTF-8";
  if (probe != static_cast<locale_t>(0)) {
    ::freelocale(probe);
  }
  EXPECT_EQ(std::setlocale(LC_CTYPE, nullptr), expected);
  EXPECT_EQ(std::setlocale(LC_COLLATE, nullptr), expected);
  // Only LC_CTYPE and LC_COLLATE follow the language. LC_NUMERIC stays "C", so atof reads "0.285"
  // with a dot as the decimal point whatever language is chosen.
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
  EXPECT_FLOAT_EQ(static_cast<float>(std::atof("0.285")), 0.285f);
  EXPECT_EQ(MB_CUR_MAX, 6u) << "narrow text is UTF-8";
}

}  // namespace
}  // namespace GameFramework
