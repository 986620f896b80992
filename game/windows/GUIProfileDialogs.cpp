/*
 * Implements four profile dialogs: new, rename, delete and name conflict. Each joins a framework
 * base that holds the profile logic with a GUIMenuWindow that holds the controls. Every Show calls
 * its base and then SetShown(true), and every Hide calls its base and then SetShown(false). Every
 * Update runs both bases' updates and then, only while active, turns clicks and keys into a result
 * code. The new and rename dialogs share an `input` helper bound to the window, which gives the
 * typed name and reports confirmation from the engine's controls.
 */
#include "game/windows/GUIProfileDialogs.h"

#include "engine/Engine.h"
#include "engine/gui/GUIButton.h"
#include "engine/input/Controls.h"
#include "framework/ProfileManagerBase.h"
#include "tools/gui/GUITextControl.h"

namespace Puzzle {

namespace {
// A button the description lacks counts as never clicked.
bool Clicked(const CorvantisEngine::GUIButton* button) {
  return button != nullptr && button->clicked != 0;
}
}  // namespace

GUINewProfileWindow::GUINewProfileWindow(CorvantisEngine::Engine* engine,
                                         GameFramework::AudioManager* soundPlayer, GameData* gameData,
                                         GUITools::GUIToolManager* toolManager, GUIMenuWindowManager* manager,
                                         CorvantisEngine::GUIWindow* parent,
                                         GameFramework::ProfileManagerBase* profileManager)
    : GUINewProfileWindowBase(profileManager),
      GUIMenuWindow(engine, soundPlayer, gameData, toolManager, manager, parent, kKey),
      backTitle(GetTextControl(std::string(kKey) + "/window/button_0/title")) {
  // Bound in the body, after both bases and the menu window's controls exist, since the helper is
  // handed the whole window.
  input.Setup(*this);
}

void GUINewProfileWindow::ShowWithFlag(std::uint32_t opener, bool clearName) {
  GUINewProfileWindowBase::ShowWithFlag(opener, clearName);
  SetShown(true);
  if (clearName) {
    // Without clearName, the text typed earlier stays in the field.
    input.SetText(L"");
  }
  // Fixed at the moment the dialog is shown. With no profiles at all, back is titled as exit and
  // answers 4; otherwise it is titled cancel and answers 5.
  noProfile = profileManager->GetProfiles().empty() ? 1 : 0;
  if (backTitle != nullptr) {
    backTitle->SetTextKey(noProfile != 0 ? "common/exit" : "common/cancel");
  }
}

void GUINewProfileWindow::Hide() {
  GUINewProfileWindowBase::Hide();
  SetShown(false);
}

void GUINewProfileWindow::Update() {
  GUINewProfileWindowBase::Update();
  GUIMenuWindow::Update();
  if (!IsActive()) {
    return;
  }
  const std::wstring typed = input.GetName();
  // Back is checked before confirm, so if both happen in one frame, the confirm's result stands.
  const bool confirmed = input.UpdateConfirm(typed, engine->GetControls());
  if (input.IsBackClicked()) {
    result = noProfile != 0 ? 4 : 5;
  }
  if (confirmed) {
    // A refused name (CreateProfile returns false) answers 9; a created profile answers 5.
    result = CreateProfile(typed) ? 5 : 9;
  }
}

GUIRenameProfileWindow::GUIRenameProfileWindow(CorvantisEngine::Engine* engine,
                                               GameFramework::AudioManager* soundPlayer, GameData* gameData,
                                               GUITools::GUIToolManager* toolManager,
                                               GUIMenuWindowManager* manager,
                                               CorvantisEngine::GUIWindow* parent,
                                               GameFramework::ProfileManagerBase* profileManager)
    : GUIRenameProfileWindowBase(profileManager),
      GUIMenuWindow(engine, soundPlayer, gameData, toolManager, manager, parent, kKey) {
  input.Setup(*this);
}

void GUIRenameProfileWindow::ShowWithName(std::uint32_t opener, bool takeName, const std::wstring& name) {
  GUIRenameProfileWindowBase::ShowWithName(opener, takeName, name);
  SetShown(true);
  if (takeName) {
    // With takeName, the field starts with the given name; otherwise the earlier text stays.
    input.SetText(name);
  }
}

void GUIRenameProfileWindow::Hide() {
  GUIRenameProfileWindowBase::Hide();
  SetShown(false);
}

void GUIRenameProfileWindow::Update() {
  GUIRenameProfileWindowBase::Update();
  GUIMenuWindow::Update();
  if (!IsActive()) {
    return;
  }
  const std::wstring typed = input.GetName();
  const bool confirmed = input.UpdateConfirm(typed, engine->GetControls());
  if (input.IsBackClicked()) {
    result = 5;
  }
  if (confirmed) {
    // Same rule as the new dialog: 5 when renamed, 9 when RenameProfile refuses the name.
    result = RenameProfile(typed) ? 5 : 9;
  }
}

GUIDeleteProfileWindow::GUIDeleteProfileWindow(CorvantisEngine::Engine* engine,
                                               GameFramework::AudioManager* soundPlayer, GameData* gameData,
                                               GUITools::GUIToolManager* toolManager,
                                               GUIMenuWindowManager* manager,
                                               CorvantisEngine::GUIWindow* parent,
                                               GameFramework::ProfileManagerBase* profileManager)
    : GUIDeleteProfileWindowBase(profileManager),
      GUIMenuWindow(engine, soundPlayer, gameData, toolManager, manager, parent, kKey),
      backButton(GetButton(std::string(kKey) + "/window/button_0")),
      deleteButton(GetButton(std::string(kKey) + "/window/button_1")) {}

void GUIDeleteProfileWindow::ShowWithName(std::uint32_t opener, const std::wstring& name) {
  GUIDeleteProfileWindowBase::ShowWithName(opener, name);
  SetShown(true);
  if (windowText != nullptr) {
    // In the typographic quotation marks that every window text uses.
    windowText->SetPlaceholder(L"PROFILE_NAME", L"\u201C" + name + L"\u201D");
  }
}

void GUIDeleteProfileWindow::Hide() {
  GUIDeleteProfileWindowBase::Hide();
  SetShown(false);
}

void GUIDeleteProfileWindow::Update() {
  GUIDeleteProfileWindowBase::Update();
  GUIMenuWindow::Update();
  if (!IsActive()) {
    return;
  }
  if (Clicked(backButton)) {
    result = 5;
  }
  if (Clicked(deleteButton)) {
    DeleteProfile();
    // Checked after the deletion, so removing the last profile answers 6 and any other deletion
    // answers 5.
    result = profileManager->GetProfiles().empty() ? 6 : 5;
  }
}

GUIProfileNameConflictWindow::GUIProfileNameConflictWindow(
    CorvantisEngine::Engine* engine, GameFramework::AudioManager* soundPlayer, GameData* gameData,
    GUITools::GUIToolManager* toolManager, GUIMenuWindowManager* manager, CorvantisEngine::GUIWindow* parent)
    : GUIMenuWindow(engine, soundPlayer, gameData, toolManager, manager, parent, kKey),
      backButton(GetButton(std::string(kKey) + "/window/button_0")) {}

void GUIProfileNameConflictWindow::Show(std::uint32_t opener) {
  GUIProfileNameConflictWindowBase::Show(opener);
  SetShown(true);
}

void GUIProfileNameConflictWindow::Hide() {
  GUIProfileNameConflictWindowBase::Hide();
  SetShown(false);
}

void GUIProfileNameConflictWindow::Update() {
  GUIProfileNameConflictWindowBase::Update();
  GUIMenuWindow::Update();
  if (!IsActive()) {
    return;
  }
  // ENTER closes the notice just as the back button does.
  if (Clicked(backButton) || engine->GetControls()->IsKeyPressed("ENTER")) {
    // The answer depends on the opener: opener 11 gets 6, every other opener gets 7.
    result = openerId == 11 ? 6 : 7;
  }
}

}  // namespace Puzzle
