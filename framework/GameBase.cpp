#include "framework/GameBase.h"

#include <cstdint>
#include <ctime>
#include <exception>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineStartParameters.h"
#include "engine/config/Config.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Registry.h"
#include "engine/core/StringUtils.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/render/TextureManager.h"
#include "engine/resources/ShaderManager.h"
#include "engine/window/Window.h"
#include "framework/AudioManager.h"
#include "framework/GUIGameCursorBase.h"
#include "framework/GUIGameLogicMenuWindowBase.h"
#include "framework/GUILoadingWindowBase.h"
#include "framework/GUIOptionsWindowBase.h"
#include "framework/GUIWindowBases.h"
#include "framework/GameLogicBase.h"
#include "framework/HighScoresTable.h"
#include "framework/LanguageManager.h"
#include "framework/ProfileBase.h"
#include "framework/ProfileManagerBase.h"
#include "framework/SaveProblems.h"
#include "framework/SavedFile.h"
#include "platform/win32/WinFileHandles.h"
#include "platform/win32/WinFiles.h"
#include "platform/win32/WinShell.h"
#include "platform/win32/WinThreads.h"
#include "tools/game/DataKeeper.h"
#include "tools/gui/GUIFontTool.h"
#include "tools/gui/GUITextTool.h"
#include "tools/gui/GUIToolManager.h"

namespace GameFramework {

namespace {

// Base 10 like strtoul: leading digits only; no digits give 0.
std::uint32_t ParseVersion(const std::string& text) {
  std::uint32_t value = 0;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + static_cast<std::uint32_t>(text[i] - '0');
  return value;
}

// The player's own folder for the game's files; empty (and `problem` says why) when the player has no
// data folder. Never a relative path: that would put the saves in whatever folder the game was started
// from.
std::string SaveFolderFor(const std::string& maker, const std::string& title, std::string& problem) {
  const std::string userFolder = CorvantisEngine::FileManager::GetUserDataFolder();
  if (!userFolder.empty())
    return userFolder + "\\" + maker + "\\" + title;
  problem = platform::win32::FindUserDataFolder(true).problem;
  if (problem.empty())
    problem = "the name of the folder for the player's data is too long";
  return {};
}

}  // namespace

std::string GameBase::FindBaseFolder(const std::string& executableFolder, const std::string& registryKey) {
  // The data beside the program wins over an installation path: a copy run from where it was unpacked
  // uses its own data.
  if (CorvantisEngine::FileManager::IsFileOnDisk(executableFolder + "\\" + kDataPack))
    return executableFolder;
  std::string installPath;
  if (CorvantisEngine::ReadRegistryStringAnyRoot(registryKey, "InstallPath", installPath))
    return installPath;
  return executableFolder;
}

std::uint32_t GameBase::ReadVersion(const std::string& registryKey, std::uint32_t version) {
  std::string text;
  if (!CorvantisEngine::ReadRegistryStringAnyRoot(registryKey, "Version", text))
    text = CorvantisEngine::UIntToString(version);
  return ParseVersion(text);
}

GameBase::GameBase(const std::string& maker, const std::string& title, std::uint32_t version)
    : maker(maker),
      title(title),
      version(version),
      registryKey("SOFTWARE\\" + maker + "\\" + title),
      baseFolder(FindBaseFolder(CorvantisEngine::GetExecutableFolder(), registryKey)) {
  saveFolder = SaveFolderFor(maker, title, saveFolderProblem);
  this->version = ReadVersion(registryKey, version);
  // A new session: the player has been told nothing yet.
  SaveProblems::Get().Reset();
}

GameBase::~GameBase() {
  // The order of teardown: the level, the windows (the result windows first, the menus after them, the
  // logos last), the cursor, the managers, the keepers, the tools, the audio and at last the engine.
  gameLogic.reset();
  levelCompleteWindow.reset();
  stageCompleteWindow.reset();
  gameCompleteWindow.reset();
  gameOverWindow.reset();
  gameExitWindow.reset();
  restartWindow.reset();
  menuExitWindow.reset();
  gameLogicMenuWindow.reset();
  pauseWindow.reset();
  gameLogicWindow.reset();
  helpWindow.reset();
  optionsWindow.reset();
  highScoresWindow.reset();
  continueGameWindow.reset();
  startGameWindow.reset();
  nameConflictWindow.reset();
  profilesWindow.reset();
  newProfileWindow.reset();
  renameProfileWindow.reset();
  deleteProfileWindow.reset();
  mainMenuWindow.reset();
  exitWindow.reset();
  welcomeWindow.reset();
  levelLoadingWindow.reset();
  gameLoadingWindow.reset();
  logosWindow.reset();
  cursor.reset();
  highScores.reset();
  profileManager.reset();
  levelManager.reset();
  gameData.reset();
  levelData.reset();
  previousLevelData.reset();
  guiToolManager.reset();
  languageManager.reset();
  audioManager.reset();
  engine.reset();
  if (userFolderLock != nullptr)
    CloseHandle(userFolderLock);
}

void GameBase::FillStartParameters(CorvantisEngine::EngineStartParameters& parameters) {
  parameters.name = title;
  parameters.version = version;
  parameters.dataFolder = baseFolder;
  parameters.saveConfigOnExit = 1;
  parameters.applicationName = title;
  parameters.htmlLog = 1;
  parameters.reopenLog = 0;
  // Without a save folder the engine writes no file of its own (its warnings and errors go to stderr).
  parameters.noUserFiles = saveFolder.empty() ? 1 : 0;
  parameters.logFolder = saveFolder;
  parameters.logName = title;
  parameters.configFolder = saveFolder;
  parameters.packFolder = "Data";
  parameters.hostWindow = nullptr;
  parameters.iconId = 0;
  parameters.minimiseOnFocusLoss = 1;
  parameters.forceDefaultVideoMode = 0;
  parameters.defaultVideoMode = "800x600x32";
  parameters.forceDefaultFullScreen = 0;
  parameters.defaultFullScreen = 1;
  parameters.keepWindowSize = 0;
  parameters.stencilRequested = 0;
  parameters.centreWindow = 1;
  parameters.windowX = 0;
  parameters.windowY = 0;
  parameters.use3D = 0;
}

void GameBase::Init() {
  CorvantisEngine::EngineStartParameters parameters;
  FillStartParameters(parameters);
  LockUserFolder();
  engine = std::make_unique<CorvantisEngine::Engine>(parameters);
  log = engine->GetMessageManager();
  files = engine->GetFileManager();
  timers = engine->GetTimerManager();
  config = engine->GetConfig();
  window = engine->GetWindow();
  renderSystem = engine->GetRenderSystem();
  controls = engine->GetControls();
  soundManager = engine->GetSoundManager();
  gui = engine->GetGUIManager();
  if (saveFolder.empty()) {
    log->Warning("There is no folder for the player's data (" + saveFolderProblem +
                 "): nothing is saved in this session, this log included");
    SaveProblems::Get().AddWriteFailure(SaveProblems::Loss::kProgress, "", saveFolderProblem);
  }
  ShowStartPicture();

  RemoveAbandonedIniSaves();
  // Settings that could not be read are played on defaults and never written over: the player is told.
  if (config->IsIniKept())
    SaveProblems::Get().AddUnreadSettings(HostPath(files->ResolvePath(config->GetIniPath())));
  try {
    languageManager = std::make_unique<LanguageManager>(files, registryKey);
    RegisterDebugCommands();
    {
      // The fonts and the basic resources are first drawn after the logos: their pictures are read and
      // their surfaces built then, not before the first logo frame.
      const CorvantisEngine::TextureManager::SurfacesOnFirstUse later;
      guiToolManager = std::make_unique<GUITools::GUIToolManager>(engine.get(), GetLanguageCode());
      fontTool = guiToolManager->GetFontTool();
      textTool = guiToolManager->GetTextTool();
      window->SetTitle(CorvantisEngine::WStringToStringCopy(textTool->GetText("game_title")));
      gui->SetScreenSize(800.0f, 600.0f);
      audioManager =
          std::make_unique<AudioManager>(engine.get(), GetDefaultMusicVolume(), GetDefaultSoundVolume());
      levelManager = CreateLevelManager();
      profileManager = CreateProfileManager();
      highScores = std::make_unique<HighScoresTable>(engine.get(), kHighScoresPerCategory, saveFolder);
      gameData = CreateGameData();
      if (gameData != nullptr) {
        gameData->LoadResources(kBasicResources, true);
        gameData->LoadResources(kAdditionalResources, false);
      }
    }
    cursor = CreateGameCursor();
    logosWindow = CreateLogosWindow();
    gameLoadingWindow = CreateGameLoadingWindow();
    LoadSounds();
    ShowWindow(logosWindow.get(), WindowId::kFramework);
  } catch (const CorvantisEngine::FatalError&) {
    throw;  // the log's Abort has written it
  } catch (const CorvantisEngine::Error& error) {
    // The loader's box only says that something went wrong; the log keeps what.
    LogError(error.GetMessage());
    AbortForMissingData();
    throw;
  } catch (const std::exception& error) {
    LogError(error.what());
    AbortForMissingData();
    throw;
  }
}

void GameBase::RemoveAbandonedIniSaves() {
  // The ini is written to "<title>.ini.<process>.tmp" first and then renamed over the ini, so a kill in
  // between leaves the temporary behind. With the folder's lock held no other copy of the game is
  // saving here, and this one has not saved its ini yet: whatever their age, and whichever process
  // number they carry (this one's included, by chance), no save of them is under way. Without the lock
  // (a file system that refuses it) another copy may be saving: only those untouched for a minute go.
  constexpr std::int64_t kAbandonedAfterSeconds = 60;
  if (saveFolder.empty())
    return;
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));
  const std::string prefix = title + ".ini.";
  const std::string suffix = ".tmp";
  std::vector<std::string> abandoned;
  _finddata_t found{};
  const std::intptr_t search = _findfirst((saveFolder + "\\" + prefix + "*" + suffix).c_str(), &found);
  if (search == -1)
    return;
  do {
    // Only the ini's own temporaries: a process number between the two parts.
    const std::string name = found.name;
    if ((found.attrib & _A_SUBDIR) != 0 || name.size() <= prefix.size() + suffix.size())
      continue;
    const std::string number = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (number.find_first_not_of("0123456789") != std::string::npos)
      continue;
    if (userFolderLock != nullptr || found.time_write < now - kAbandonedAfterSeconds)
      abandoned.push_back(saveFolder + "\\" + name.substr(0, name.size() - suffix.size()));
  } while (_findnext(search, &found) == 0);
  _findclose(search);
  for (const std::string& path : abandoned)
    RemoveUnfinishedSave(files, log, path);
}

void GameBase::AbortForMissingData() const {
  // A start-up that failed with a pack refused, or with no pack and no loose data, failed for want of its
  // data: the box names the pack and what is wrong with it rather than the first file that could not be read.
  if (files == nullptr || log == nullptr)
    return;
  const std::vector<std::string>& refused = files->GetPackErrors();
  if (!refused.empty())
    log->Abort("The game's data cannot be read: pack file " + refused.front());
  if (files->GetPackCount() == 0 &&
      !CorvantisEngine::FileManager::IsFileOnDisk(files->ResolvePath(kBasicResources))) {
    const std::string pack = platform::win32::MapPath(files->ResolvePath(kDataPack));
    log->Abort("The game's data is missing: pack file \"" + pack + "\" was not found");
  }
}

void GameBase::LockUserFolder() {
  // Taken before the engine opens the log: a second copy must not overwrite the first one's log, nor
  // interleave its saves with the first one's. The hold is on the folder itself, which needs nothing
  // written, so it works as well on a folder the player cannot write to. A folder that is not there and
  // cannot be made is no reason to stop: the saves report their own failures. Without a save folder
  // there is nothing to hold.
  if (saveFolder.empty())
    return;
  CorvantisEngine::FileManager::CreateFolders(saveFolder + "\\");
  HANDLE lock = CreateFileA(saveFolder.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (lock != INVALID_HANDLE_VALUE) {
    userFolderLock = lock;
  } else if (GetFileLastError() == ERROR_SHARING_VIOLATION) {
    // No log yet (the log is the other copy's): the error goes straight to the loader's box.
    throw CorvantisEngine::FatalError("Another copy of " + title + " is running on the same user folder (\"" +
                                      platform::win32::MapPath(saveFolder) + "\"). Close it first.");
  }
}

void GameBase::LogError(const std::string& text) const {
  if (log != nullptr)
    log->Error(text);
}

bool GameBase::IsQuit() const {
  return engine == nullptr || engine->IsExitRequested();
}

std::string GameBase::GetAudioFileName(const std::string& group, const std::string& name) const {
  const std::string stem = "audio\\" + group + "\\" + name + ".";
  if (files != nullptr && files->FileExists("data\\" + stem + "wav"))
    return stem + "wav";
  return stem + "ogg";
}

std::string GameBase::GetLanguageCode() const {
  if (languageManager != nullptr && languageManager->GetCurrentLanguage() != nullptr)
    return languageManager->GetCurrentLanguage()->code;
  return "en";
}

std::array<GUIFrameworkWindow*, 26> GameBase::GetWindows() const {
  return {logosWindow.get(),         gameLoadingWindow.get(),   levelLoadingWindow.get(),
          welcomeWindow.get(),       exitWindow.get(),          mainMenuWindow.get(),
          profilesWindow.get(),      newProfileWindow.get(),    renameProfileWindow.get(),
          deleteProfileWindow.get(), nameConflictWindow.get(),  startGameWindow.get(),
          continueGameWindow.get(),  highScoresWindow.get(),    optionsWindow.get(),
          helpWindow.get(),          gameLogicWindow.get(),     pauseWindow.get(),
          gameLogicMenuWindow.get(), menuExitWindow.get(),      restartWindow.get(),
          gameExitWindow.get(),      levelCompleteWindow.get(), stageCompleteWindow.get(),
          gameCompleteWindow.get(),  gameOverWindow.get()};
}

void GameBase::CreateWindows() {
  levelLoadingWindow = CreateGameLogicLoadingWindow();
  welcomeWindow = CreateWelcomeWindow();
  exitWindow = CreateExitWindow();
  mainMenuWindow = CreateMainMenuWindow();
  profilesWindow = CreateProfilesWindow();
  newProfileWindow = CreateNewProfileWindow();
  renameProfileWindow = CreateRenameProfileWindow();
  deleteProfileWindow = CreateDeleteProfileWindow();
  nameConflictWindow = CreateProfileNameConflictWindow();
  startGameWindow = CreateStartGameLogicWindow();
  continueGameWindow = CreateContinueGameLogicWindow();
  highScoresWindow = CreateHighScoresWindow();
  optionsWindow = CreateOptionsWindow();
  helpWindow = CreateHelpWindow();
  gameLogicWindow = CreateGameLogicWindow();
  pauseWindow = CreateGameLogicPauseWindow();
  gameLogicMenuWindow = CreateGameLogicMenuWindow();
  menuExitWindow = CreateGameLogicMenuExitWindow();
  restartWindow = CreateGameLogicRestartWindow();
  gameExitWindow = CreateGameLogicGameExitWindow();
  levelCompleteWindow = CreateLevelCompleteWindow();
  stageCompleteWindow = CreateStageCompleteWindow();
  gameCompleteWindow = CreateGameCompleteWindow();
  gameOverWindow = CreateGameOverWindow();
}

std::unique_ptr<GameResult> GameBase::CreateGameResult() {
  return std::make_unique<GameResult>();
}

void GameBase::FillGameResult(GameResult& result) {
  if (ProfileBase* profile = GetCurrentProfile())
    result.gameMode = profile->GetGameMode();
  if (gameLogic != nullptr) {
    if (gameLogic->levelRecord != nullptr) {
      result.stage = gameLogic->levelRecord->stageIndex;
      result.level = gameLogic->levelRecord->levelIndex;
    }
    result.time = gameLogic->GetTime();
  }
}

ProfileBase* GameBase::GetCurrentProfile() const {
  return profileManager != nullptr ? profileManager->GetCurrentProfile() : nullptr;
}

void GameBase::ReportSettingsSaveFailure() {
  // The engine has logged why; the player is told where and in plain words, from the write's own error.
  std::string error;
  int systemError = 0;
  if (config != nullptr && config->TakeSaveFailure(error, &systemError))
    ReportWriteFailure(files->ResolvePath(config->GetIniPath()), SaveProblems::Loss::kSettings, systemError);
}

void GameBase::QuitGame(GUIFrameworkWindow* from) {
  config->Save();
  engine->SetSaveConfigOnExit(false);
  ReportSettingsSaveFailure();
  if (!TellBeforeExit(from)) {
    // The window stays on screen while the frame runs to its end.
    engine->RequestExit();
  }
}

}  // namespace GameFramework
