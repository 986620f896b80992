/*
 * Keeps the game's cursors in a map from id to a Windows cursor handle and an optional GUI
 * element, with current pointing at the applied entry. Showing and hiding go to that element while
 * the custom cursor is in use, and to the controls' system cursor otherwise. Every change of entry
 * or mode therefore hides under the old choice and shows under the new one. customCursorInUse
 * follows the setting only when Update runs.
 */
#include "framework/GUIGameCursorBase.h"

#include "engine/Engine.h"
#include "engine/config/Config.h"
#include "engine/gui/GUICursor.h"
#include "engine/gui/GUIManager.h"
#include "engine/input/Controls.h"
#include "engine/window/Window.h"

namespace GameFramework {

namespace {

constexpr const char* kCustomCursorName = "ui_custom_cursor";

}  // namespace

GUIGameCursorBase::GUIGameCursorBase(CorvantisEngine::Engine* engine, bool customCursorByDefault)
    : engine(engine),
      log(engine->GetMessageManager()),
      window(engine->GetWindow()),
      config(engine->GetConfig()),
      gui(engine->GetGUIManager()),
      controls(engine->GetControls()) {
  // The variable is bound to customCursorSetting, and the default "1" or "0" comes from the
  // argument.
  config->AddVariable(kCustomCursorName, CorvantisEngine::ConfigVariable::kBool, true, true,
                      &customCursorSetting, customCursorByDefault ? "1" : "0", true);
  customCursorInUse = customCursorSetting;
  // current is still null here, so this hides the system cursor through the controls.
  SetVisible(false);
}

GUIGameCursorBase::~GUIGameCursorBase() {
  for (auto& [id, entry] : cursors) {
    if (gui != nullptr && entry.element != nullptr) {
      gui->DestroyCursor(entry.element);
    }
  }
  // Removed because the setting's storage lives in this object.
  config->RemoveVariable(kCustomCursorName);
  cursors.clear();
  current = nullptr;
}

void GUIGameCursorBase::AddSystemCursor(std::uint32_t cursorId, std::uint32_t resourceId,
                                        CorvantisEngine::GUICursor* element) {
  if (element != nullptr) {
    element->visible = 0;
  }
  HCURSOR handle = window != nullptr ? window->LoadCursor(resourceId) : nullptr;
  cursors.emplace(cursorId, CursorEntry{handle, element});
}

void GUIGameCursorBase::ApplySystemCursor(std::uint32_t cursorId) {
  if (cursorId == currentId) {
    return;
  }
  // Recorded even for an unfiled id, so repeating that id returns early.
  currentId = cursorId;
  auto it = cursors.find(cursorId);
  if (it == cursors.end()) {
    return;
  }
  // A visible custom cursor is hidden on the old element and shown on the new one.
  if (current != nullptr && customCursorInUse != 0 && IsVisible()) {
    SetVisible(false);
    current = &it->second;
    SetVisible(true);
  }
  // std::map nodes do not move, so this pointer stays valid through later AddSystemCursor calls.
  current = &it->second;
  if (window != nullptr) {
    window->SetCursor(current->handle);
  }
}

bool GUIGameCursorBase::IsVisible() const {
  if (customCursorInUse != 0 && current != nullptr && current->element != nullptr) {
    return current->element->visible != 0;
  }
  return controls->IsCursorVisible();
}

void GUIGameCursorBase::SetVisible(bool visible) {
  if (customCursorInUse != 0 && current != nullptr && current->element != nullptr) {
    current->element->visible = visible ? 1 : 0;
    return;
  }
  controls->SetCursorVisible(visible);
}

bool GUIGameCursorBase::Update() {
  if (!IsVisible()) {
    return false;
  }
  // The cursor is hidden under the old mode and shown under the new one, so a change from custom
  // to system leaves no element drawn.
  SetVisible(false);
  customCursorInUse = customCursorSetting;
  SetVisible(true);
  return true;
}

}  // namespace GameFramework
