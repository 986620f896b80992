/*
 * Builds the engine's systems from the start parameters and runs each frame. The constructor fills
 * in the default name, then makes the log, file manager, timers and configuration and loads the
 * ini. It sizes the window from the loaded video mode, then makes the render, scene, input,
 * optional sound and GUI systems, each given pointers to the systems made before it. Tick and
 * Update bracket every frame, and Update runs Render first. Exit and screenshot requests travel as
 * command variables in the configuration, whose flag drops to false when issued.
 */
#include "engine/Engine.h"

#include "engine/config/Config.h"
#include "engine/console/Console.h"
#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/Random.h"
#include "engine/core/StringUtils.h"
#include "engine/core/TimerManager.h"
#include "engine/files/FileManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/input/ControlsFactory.h"
#include "engine/render/CameraManager.h"
#include "engine/render/LightManager.h"
#include "engine/render/RenderSystemFactory.h"
#include "engine/resources/ModelManager.h"
#include "engine/resources/ParticleSystem.h"
#include "engine/resources/ShaderManager.h"
#include "engine/resources/SpriteGroup.h"
#include "engine/sound/SoundManager.h"
#include "engine/sound/SoundSystemFactory.h"
#include "engine/window/Window.h"
#include "platform/win32/WinSystem.h"
#include "platform/win32/WinTime.h"

namespace CorvantisEngine {

namespace {

constexpr const char* kDefaultName = "Corvantis Engine";
constexpr std::uint32_t kDefaultVersion = 67;

// The name and version default together: a game that names itself keeps its own version, even 0,
// and only an empty name brings in version 67.
EngineStartParameters WithDefaults(EngineStartParameters parameters) {
  if (parameters.name.empty()) {
    parameters.name = kDefaultName;
    parameters.version = kDefaultVersion;
  }
  return parameters;
}

}  // namespace

Engine::ComScope::ComScope() {
  // Only S_OK counts: S_FALSE on a thread already in COM, or a failure, leaves initialised at 0,
  // so no CoUninitialize follows it.
  initialised = CoInitialize(nullptr) == S_OK ? 1 : 0;
}

Engine::ComScope::~ComScope() {
  if (initialised)
    CoUninitialize();
}

Engine::Engine(const EngineStartParameters& parameters) : parameters_(WithDefaults(parameters)) {
  const EngineStartParameters& p = parameters_;

  // With no user files the log is never HTML and the Config gets no file manager, so it neither
  // reads nor writes the ini.
  const bool noUserFiles = p.noUserFiles != 0;
  log_ = std::make_unique<MessageManager>(p.name, noUserFiles ? 0 : p.htmlLog, p.reopenLog, p.logFolder,
                                          p.logName);
  if (noUserFiles)
    log_->ReportToStderr();

  files_ = std::make_unique<FileManager>(log_.get(), p.dataFolder, p.packFolder);

  timers_ = std::make_unique<TimerManager>();

  // A Config without the file manager reads and writes no ini.
  config_ = std::make_unique<Config>(log_.get(), noUserFiles ? nullptr : files_.get(), p.configFolder,
                                     p.applicationName, p.forceDefaultVideoMode != 0, p.defaultVideoMode,
                                     p.forceDefaultFullScreen != 0, p.defaultFullScreen != 0);
  // Load runs before the window exists, so the size below reflects the ini or forced default after
  // CheckVideoMode has replaced a bad or oversized mode.
  config_->Load();
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // A v_mode of "desktop" has no x separators, so ParseMode leaves 640 by 480 here.
  Config::ParseMode(config_->v_mode, &width, &height, nullptr);

  // The position is signed on the screen; the record carries it as two u32 values.
  const POINT position{static_cast<LONG>(p.windowX), static_cast<LONG>(p.windowY)};
  window_ = std::make_unique<Window>(log_.get(), config_.get(), GetTitle(), p.hostWindow, p.iconId,
                                     p.minimiseOnFocusLoss != 0, width, height, config_->v_fullscreen != 0,
                                     p.centreWindow != 0, &position);

  renderSystem_ = CreateRenderSystem(log_.get(), config_.get(), window_.get(), p.stencilRequested != 0,
                                     p.keepWindowSize != 0);

  cameras_ = std::make_unique<CameraManager>(log_.get(), window_.get(), renderSystem_.get());

  lights_ = std::make_unique<LightManager>(log_.get(), renderSystem_.get());

  shaders_ = std::make_unique<ShaderManager>(log_.get(), files_.get(), timers_.get(), config_.get(),
                                             renderSystem_.get());

  models_ = std::make_unique<ModelManager>(log_.get(), files_.get(), timers_.get(), renderSystem_.get(),
                                           cameras_.get(), lights_.get(), shaders_.get());

  spriteGroups_ =
      std::make_unique<SpriteGroupManager>(log_.get(), cameras_.get(), shaders_.get(), models_.get());

  particleSystems_ = std::make_unique<ParticleSystemManager>(log_.get(), files_.get(), timers_.get(),
                                                             shaders_.get(), spriteGroups_.get());

  controls_ = CreateControls(log_.get(), timers_.get(), window_.get(), true);

  // Sound is optional: without a device (or when its set-up fails) the game runs silent. The failure has
  // already been logged by the sound system.
  try {
    // Only Error is caught; any other exception still leaves the constructor, and the members
    // already made are destroyed in reverse.
    soundSystem_ = CreateSoundSystem(log_.get(), files_.get(), timers_.get(), config_.get(), window_.get(),
                                     p.use3D != 0);
    soundManager_ = std::make_unique<SoundManager>(log_.get(), files_.get(), soundSystem_.get());
  } catch (const Error&) {
    // Either step may have thrown; resetting both leaves sound fully off rather than a system
    // without its manager.
    soundManager_.reset();
    soundSystem_.reset();
  }

  // The GUI comes last; without sound its widgets play nothing.
  gui_ = std::make_unique<GUIManager>(log_.get(), files_.get(), window_.get(), timers_.get(), cameras_.get(),
                                      shaders_.get(), models_.get(), controls_.get(), soundManager_.get());

  // The random generator is seeded from the tick count, so runs differ.
  RandomSeed(GetTickCount());
}

Engine::~Engine() {
  // The save happens while the file manager and log still exist, before any reset below.
  if (parameters_.saveConfigOnExit && config_)
    config_->Save();

  // Reverse creation order; each reset skips a null slot. Members left out here (the parameter copy,
  // then the COM bracket) go last, by declaration order.
  console_.reset();
  gui_.reset();
  soundManager_.reset();
  soundSystem_.reset();
  controls_.reset();
  particleSystems_.reset();
  spriteGroups_.reset();
  models_.reset();
  shaders_.reset();
  lights_.reset();
  cameras_.reset();
  renderSystem_.reset();
  window_.reset();
  config_.reset();
  timers_.reset();
  files_.reset();
  log_.reset();
}

void Engine::Tick() {
  // Configuration goes first, so a reset_config issued in the previous frame is carried out and
  // watched fields are marked before the other systems read them.
  config_->Update();
  timers_->Update();
  window_->Update();
  controls_->Update();
  gui_->Update();
  if (console_)
    console_->Execute();
  log_->ClearRecords();
}

void Engine::Render() {
  renderSystem_->Refresh();
  // Cameras update before particles and sprites, and lights and shaders before models_->Render, so
  // the draw pass uses this frame's state.
  cameras_->Update();
  particleSystems_->Update();
  spriteGroups_->Update();
  gui_->Render();
  lights_->Update();
  shaders_->Update();
  // Scene begin, every visible model by depth, scene end (an empty scene still clears the frame).
  models_->Render();
  // Sound is refreshed after the draw, and only when it started.
  if (soundSystem_)
    soundSystem_->Refresh();
  if (soundManager_)
    soundManager_->Update(true);
}

void Engine::Update(std::uint32_t sleepMilliseconds) {
  Render();
  // The sleep falls between building the frame and presenting it; 0 skips it.
  if (sleepMilliseconds != 0)
    Sleep(sleepMilliseconds);
  models_->PresentFrame();
  // PRINTSCRN issues the sc_take_screenshot command by dropping its flag to false, the same way a
  // typed command line does.
  if (controls_->IsKeyPressed("PRINTSCRN"))
    config_->SetBool("sc_take_screenshot", false);
  controls_->EndFrame();
  // Change flags clear only after the whole frame, so every system has seen this frame's changes.
  config_->ClearChangedFlags();
  if (IsExitRequested())
    log_->Message("\nExiting...\n");
}

Console* Engine::CreateConsole(const std::string& title, const ShaderDescriptor* windowTexture,
                               std::uint32_t fontId, std::uint16_t caretChar, std::uint16_t promptChar,
                               std::uint16_t separatorChar, const std::string& keyName, float alpha,
                               float size, float speed) {
  // The old console goes first: it hands its variables back, so the new one binds them to its fields.
  console_.reset();
  console_ = std::make_unique<Console>(log_.get(), timers_.get(), config_.get(), controls_.get(),
                                       shaders_.get(), gui_.get(), title, windowTexture, fontId, caretChar,
                                       promptChar, separatorChar, keyName, alpha, size, speed);
  return console_.get();
}

std::string EngineTitle(const std::string& name, std::uint32_t version) {
  if (name.empty()) {
    return EngineTitle(kDefaultName, kDefaultVersion);
  }
  // Integer division and remainder split the version: 105 gives 1 and 5, the 5 padded to width 2;
  // 67 gives 0 and 67.
  return name + " " + UIntToString(version / 100) + "." + UIntToString(version % 100, 2);
}

std::string Engine::GetTitle() const {
  return EngineTitle(parameters_.name, parameters_.version);
}

void Engine::RequestExit() {
  // Dropping the flag issues the exit command; nothing here re-arms it, so the request stays.
  config_->SetBool("exit", false);
}

bool Engine::IsExitRequested() const {
  // True once the flag is false; a missing exit variable also reads as requested, since GetBool
  // returns false for it.
  return !config_->GetBool("exit");
}

}  // namespace CorvantisEngine
