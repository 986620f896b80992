/*
 * Sets up the game's cursor and its particle effects. The constructor files three cursor kinds
 * with the base and selects the normal one. Each kind has its own Windows cursor resource, and all
 * three share one textured GUI cursor picture. Later, CreateEffects clones the trail and click
 * particle systems from the game data. Whether the trail emits is recomputed each time the enabled
 * flag or the visibility changes. Update moves both effects to the pointer before the base's own
 * update runs. The destructor returns both systems to the particle-system manager.
 */
#include "game/windows/GUIGameCursor.h"

#include "engine/Engine.h"
#include "engine/core/MessageManager.h"
#include "engine/gui/GUIManager.h"
#include "engine/input/Controls.h"
#include "engine/resources/Model.h"
#include "engine/resources/ParticleSystem.h"
#include "engine/resources/ShaderManager.h"
#include "game/GameData.h"

namespace Puzzle {

namespace {

constexpr const char* kTrailName = "ui/cursor_train";
constexpr const char* kClickName = "ui/cursor_click";

constexpr const char* kCursorTexture = "ui\\cursors\\cursor.jpg";
constexpr const char* kCursorOpacity = "ui\\cursors\\cursor_alpha.jpg";

// Each kind's Windows cursor resource. The Windows cursors differ; the drawn cursors are all alike.
struct CursorKind {
  std::uint32_t id;
  std::uint32_t resource;
};

// The constructor loops over this table, so a new kind needs only a new entry here; each entry
// gets its own GUI cursor made from the shared texture.
constexpr CursorKind kKinds[] = {
    {GUIGameCursor::kNormal, 1000},
    {GUIGameCursor::kTip, 107},
    {GUIGameCursor::kMagnet, 106},
};

}  // namespace

GUIGameCursor::GUIGameCursor(CorvantisEngine::Engine* engine)
    : GUIGameCursorBase(engine, false), particleSystems(engine->GetParticleSystemManager()) {
  const CorvantisEngine::ShaderDescriptor texture =
      CorvantisEngine::CreateTextureShader(kCursorTexture, kCursorOpacity, true);
  for (const CursorKind& kind : kKinds) {
    AddSystemCursor(kind.id, kind.resource, gui->CreateCursor(&texture, kCursorSize));
  }
  // The normal kind is in force from the start, before any bonus switches the kind.
  ApplySystemCursor(kNormal);
}

GUIGameCursor::~GUIGameCursor() {
  // Null (effects never made) is left alone by the manager.
  particleSystems->DestroyParticleSystem(trail);
  particleSystems->DestroyParticleSystem(click);
  trail = nullptr;
  click = nullptr;
}

// Returns null when the data lacks the prototype, and every later use checks for that null. The
// clone draws with the GUI camera at kEffectDepth; the looping flag keeps the trail running, while
// the click effect plays one burst.
CorvantisEngine::ParticleSystem* GUIGameCursor::CreateEffect(GameData* gameData, const char* name,
                                                             bool looping) {
  if (!gameData->HasParticleSystem(name)) {
    log->Warning(std::string("Game cursor: no particle system \"") + name + "\", the effect is left out");
    return nullptr;
  }
  CorvantisEngine::ParticleSystem* system =
      particleSystems->CreateParticleSystem(*gameData->GetParticleSystem(name));
  system->SetCamera(gui->GetCamera());
  system->SetDepth(kEffectDepth);
  system->looping = looping;
  system->SetVisible(true);
  return system;
}

// Only effects that are still null get made, so a repeated call adds nothing. The flag is applied
// again afterwards, so a trail disabled before loading starts without emitting.
void GUIGameCursor::CreateEffects(GameData* gameData) {
  if (trail == nullptr) {
    trail = CreateEffect(gameData, kTrailName, true);
  }
  if (click == nullptr) {
    click = CreateEffect(gameData, kClickName, false);
  }
  SetTrailEnabled(trailEnabled != 0);
}

void GUIGameCursor::UpdateTrailEmission() {
  if (trail != nullptr) {
    trail->emitting = trailEnabled != 0 && IsVisible();
  }
}

void GUIGameCursor::SetTrailEnabled(bool enabled) {
  trailEnabled = enabled ? 1 : 0;
  UpdateTrailEmission();
}

void GUIGameCursor::SetVisible(bool visible) {
  GUIGameCursorBase::SetVisible(visible);
  UpdateTrailEmission();
}

// Both effects follow the pointer only while the trail is enabled; otherwise they stay where they
// were and clicks start no burst. For example, a pointer at (100, 200) puts the trail at (112,
// 182).
bool GUIGameCursor::Update() {
  if (trailEnabled != 0) {
    const CorvantisEngine::Vector2 pointer = gui->GetCursorPosition();
    if (trail != nullptr) {
      trail->SetPosition({pointer.x + kTrailOffsetX, pointer.y + kTrailOffsetY, 0.0f});
    }
    if (click != nullptr && controls->IsKeyPressed("MOUSE1")) {
      // Each click starts a new burst at the pointer, also while the last one is still running.
      click->SetPosition({pointer.x, pointer.y, 0.0f});
      // Setting the emitter time back to zero restarts the one-shot burst from its beginning.
      click->emitterTime = 0.0f;
      click->emitting = true;
    }
  }
  return GUIGameCursorBase::Update();
}

}  // namespace Puzzle
