/*
 * Holds the engine's named settings. Each variable is keyed by its lowercase name and is either
 * bound through an untyped pointer to an integer, float, byte or string field its owner keeps, or
 * is a command with no field. Text is the common form: defaults, ini lines and console lines
 * become values through SetValueText and turn back into text through GetValueText. Load resets to
 * defaults, runs each ini line through RunLine and parks lines for names not yet added until
 * AddVariable registers them. Update carries out reset_config and marks watched fields that moved;
 * Save writes the saved variables back through a temporary file. A command's flag is true while
 * idle and false once issued.
 */
#include "engine/config/Config.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <string>

#include "engine/core/Error.h"
#include "engine/core/MessageManager.h"
#include "engine/core/StringUtils.h"
#include "engine/files/FileManager.h"
#include "engine/files/FileTextual.h"
#include "platform/win32/WinFiles.h"
#include "platform/win32/WinSystem.h"
#include "platform/win32/WinWindow.h"

namespace CorvantisEngine {

namespace {

// The cast to unsigned char keeps a byte above 127 from reaching isspace as a negative value,
// which the function does not accept.
bool IsSpace(char c) {
  return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The width and height of the display the window will open on; 0 when the system does not say.
void DisplaySize(std::uint32_t& width, std::uint32_t& height) {
  RECT desktop{};
  // A failed query reports 0 by 0, which CheckVideoMode takes as an unknown display and lets the
  // mode stand.
  if (!GetWindowRect(GetDesktopWindow(), &desktop)) {
    width = height = 0;
    return;
  }
  // Clamped at 0, so a rectangle with right before left gives a width of 0, not a wrapped huge
  // unsigned value.
  width = static_cast<std::uint32_t>(std::max<LONG>(desktop.right - desktop.left, 0));
  height = static_cast<std::uint32_t>(std::max<LONG>(desktop.bottom - desktop.top, 0));
}

// Reads width, height and bits from "W x H x B" (either letter case): each part an optional minus and
// decimal digits, nothing else. Values beyond a billion are held at a billion, so a huge size stays huge.
bool ReadModeParts(const std::string& text, std::int64_t parts[3]) {
  // The value never exceeds the limit before the next multiply, so at most 10,000,000,009 is
  // formed, well inside int64: "99999999999" reads as 1000000000.
  constexpr std::int64_t kLimit = 1000000000;
  std::size_t at = 0;
  for (int part = 0; part < 3; ++part) {
    if (part > 0) {
      // Parts are separated by a single x or X with no spaces around it, so "800 x 600 x 32" fails
      // here.
      if (at >= text.size() || (text[at] != 'x' && text[at] != 'X')) {
        return false;
      }
      ++at;
    }
    const bool negative = at < text.size() && text[at] == '-';
    if (negative) {
      ++at;
    }
    const std::size_t digits = at;
    std::int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      value = std::min(value * 10 + (text[at] - '0'), kLimit);
    }
    // A part with no digits fails, as in "800xx600" or a lone "-".
    if (at == digits) {
      return false;
    }
    parts[part] = negative ? -value : value;
  }
  // Trailing text fails the whole mode, including a trailing space: "800x600x32 " is rejected.
  return at == text.size();
}

}  // namespace

Config::Config(MessageManager* log, FileManager* files, const std::string& configFolder,
               const std::string& applicationName, bool forceDefaultVideoMode,
               const std::string& defaultVideoMode, bool forceDefaultFullScreen, bool defaultFullScreen)
    : log_(log),
      files_(files),
      forceDefaultVideoMode_(forceDefaultVideoMode),
      forceDefaultFullScreen_(forceDefaultFullScreen) {
  // With folder "cfg" and application "Game" the path is "cfg\Game.ini"; with no folder it is
  // "Game.ini" alone.
  const std::string application = applicationName.empty() ? "Corvantis Engine" : applicationName;
  iniPath_ = configFolder.empty() ? application + ".ini" : configFolder + "\\" + application + ".ini";
  std::string videoMode = defaultVideoMode;
  // An empty default cannot be forced, so the forcing switch turns off along with the fallback to
  // 800x600x32.
  if (videoMode.empty()) {
    videoMode = "800x600x32";
    forceDefaultVideoMode_ = false;
  }

  using V = ConfigVariable;
  // Commands pass no storage and an empty default; AddVariable keeps them fieldless whatever is
  // passed.
  AddVariable("reset_config", V::kCommand, false, false, nullptr, "", false);
  AddVariable("v_mode", V::kText, false, true, &v_mode, videoMode, false);
  AddVariable("v_fullscreen", V::kBool, false, true, &v_fullscreen, defaultFullScreen ? "1" : "0", false);
  AddVariable("v_vsync", V::kBool, false, true, &v_vsync, "1", false);
  AddVariable("v_brightness", V::kFloat, false, true, &v_brightness, "1.0", false);
  AddVariable("v_contrast", V::kFloat, false, true, &v_contrast, "1.0", false);
  AddVariable("v_gamma", V::kFloat, false, true, &v_gamma, "1.0", false);
  AddVariable("v_window_change_mode", V::kCommand, false, false, nullptr, "", false);
  AddVariable("r_use_mip_mapping", V::kBool, false, true, &r_use_mip_mapping, "1", false);
  AddVariable("r_show_octree_nodes", V::kBool, false, true, &r_show_octree_nodes, "0", false);
  AddVariable("r_show_faces_edges", V::kBool, false, true, &r_show_faces_edges, "0", false);
  AddVariable("r_show_faces_normals", V::kBool, false, true, &r_show_faces_normals, "0", false);
  AddVariable("r_show_mip_maps", V::kBool, false, true, &r_show_mip_maps, "0", false);
  AddVariable("r_texture_anisotropy", V::kInteger, false, true, &r_texture_anisotropy, "1", false);
  AddVariable("c_invert_mouse", V::kBool, false, true, &c_invert_mouse, "0", false);
  AddVariable("sc_take_screenshot", V::kCommand, false, false, nullptr, "", false);
  AddVariable("sc_take_screenshot_tga", V::kCommand, false, false, nullptr, "", false);
  AddVariable("sc_take_screenshot_jpg", V::kCommand, false, false, nullptr, "", false);
  AddVariable("sc_take_screenshot_format", V::kInteger, false, true, &sc_take_screenshot_format, "0", false);
  AddVariable("sc_start_movie_record", V::kCommand, false, false, nullptr, "", false);
  AddVariable("sc_stop_movie_record", V::kCommand, false, false, nullptr, "", false);
  AddVariable("exit", V::kCommand, false, false, nullptr, "", false);
}

Config::~Config() = default;

ConfigVariable* Config::Find(const std::string& name) {
  // Names are lowercased before lookup, so "V_Mode" finds v_mode; a removed variable is invisible
  // here though its record stays in the map.
  auto it = variables_.find(StringToLowerCopy(name));
  return (it == variables_.end() || it->second->removed) ? nullptr : it->second.get();
}

const ConfigVariable* Config::Find(const std::string& name) const {
  auto it = variables_.find(StringToLowerCopy(name));
  return (it == variables_.end() || it->second->removed) ? nullptr : it->second.get();
}

void Config::AddVariable(const std::string& name, std::uint32_t type, bool readOnly, bool saved,
                         void* storage, const std::string& defaultText, bool watchChanges) {
  const std::string key = StringToLowerCopy(name);
  auto it = variables_.find(key);
  // A name already present is not re-bound: a live variable keeps its old field and default, and
  // only a removed one is revived with the new field.
  if (it != variables_.end()) {
    ConfigVariable& existing = *it->second;
    if (existing.removed) {
      existing.storage = storage;
      existing.removed = false;
      // A revived watched variable reports a change, and its kept text goes into the new field
      // before any parked ini line overrides it.
      existing.changed = existing.watch;
      SetValueText(key, existing.keptText);
      ApplyPendingLine(key);
    }
    return;
  }
  auto variable = std::make_unique<ConfigVariable>();
  // Any type above kCommand is treated as a command.
  variable->type = type > ConfigVariable::kCommand ? ConfigVariable::kCommand : type;
  variable->readOnly = readOnly;
  variable->saved = saved;
  variable->storage = variable->type == ConfigVariable::kCommand ? nullptr : storage;
  variable->defaultText = defaultText;
  // Commands start idle with flag true; other types do not use the flag.
  variable->flag = variable->type == ConfigVariable::kCommand;
  variable->watch = watchChanges;
  // A watched variable starts marked changed, so its owner sees it on the first frame until
  // ClearChangedFlags.
  variable->changed = watchChanges;
  variables_.emplace(key, std::move(variable));
  // The default is written into the owner's field first, then a parked ini line, if any, replaces
  // it.
  ApplyVariable(key);
  ApplyPendingLine(key);
}

void Config::ApplyPendingLine(const std::string& key) {
  auto pending = pendingLines_.find(key);
  if (pending != pendingLines_.end()) {
    // The line is copied before the erase, which destroys the map's copy; RunLine gets fromIni
    // true, so a read-only variable accepts it.
    const std::string line = pending->second;
    pendingLines_.erase(pending);
    RunLine(line, nullptr, true);
  }
}

void Config::RemoveVariable(const std::string& name) {
  ConfigVariable* variable = Find(name);
  if (variable == nullptr) {
    return;
  }
  // A read-only variable holds its default or what the ini file gave, whatever its field holds now.
  if (variable->readOnly) {
    // A read-only variable keeps its ini value or default, not the field's current content,
    // because only the ini may set it.
    variable->keptText = variable->fromIni ? variable->iniText : variable->defaultText;
  } else {
    variable->keptText = GetValueText(name);
  }
  // The record stays in the map, so GetValueText still returns the kept text and a later
  // AddVariable can restore it.
  variable->removed = true;
}

void Config::SetBool(const std::string& name, bool value) {
  auto it = variables_.find(name);
  if (it == variables_.end() || it->second->removed) {
    return;
  }
  // Only the flag changes; for a command, false means issued.
  it->second->flag = value;
}

bool Config::GetBool(const std::string& name) const {
  const ConfigVariable* variable = Find(name);
  // A missing or removed name reads as false.
  return variable != nullptr && variable->flag;
}

bool Config::IsChanged(const std::string& name) const {
  const ConfigVariable* variable = Find(name);
  return variable != nullptr && variable->changed;
}

std::string Config::GetDefaultText(const std::string& name) const {
  const ConfigVariable* variable = Find(name);
  return variable != nullptr ? variable->defaultText : std::string();
}

std::string Config::GetValueText(const std::string& name) const {
  // Unlike Find, this lookup sees removed variables and returns their kept text.
  auto it = variables_.find(StringToLowerCopy(name));
  if (it == variables_.end()) {
    return {};
  }
  const ConfigVariable& variable = *it->second;
  if (variable.removed) {
    return variable.keptText;
  }
  // Commands have no field, so they read as empty text.
  if (variable.storage == nullptr) {
    return {};
  }
  switch (variable.type) {
    case ConfigVariable::kInteger:
      return IntToString(*static_cast<const std::int32_t*>(variable.storage));
    case ConfigVariable::kFloat:
      return FloatToString(*static_cast<const float*>(variable.storage), 6);
    case ConfigVariable::kBool:
      return *static_cast<const std::uint8_t*>(variable.storage) != 0 ? "1" : "0";
    case ConfigVariable::kText:
      return *static_cast<const std::string*>(variable.storage);
    default:
      return {};
  }
}

void Config::SetValueText(const std::string& name, const std::string& text) {
  ConfigVariable* variable = Find(name);
  if (variable == nullptr || variable->storage == nullptr) {
    return;
  }
  switch (variable->type) {
    case ConfigVariable::kInteger:
      *static_cast<std::int32_t*>(variable->storage) = StringToInt(text, 10);
      break;
    case ConfigVariable::kFloat:
      *static_cast<float*>(variable->storage) = StringToFloat(text);
      break;
    case ConfigVariable::kBool:
      *static_cast<std::uint8_t*>(variable->storage) = StringToInt(text, 10) != 0 ? 1 : 0;
      break;
    case ConfigVariable::kText:
      *static_cast<std::string*>(variable->storage) = text;
      break;
    default:
      break;
  }
}

void Config::ApplyVariable(const std::string& name) {
  ConfigVariable* variable = Find(name);
  if (variable == nullptr) {
    return;
  }
  SetValueText(name, variable->defaultText);
  // Resetting re-arms a command to idle (true), which is how a pending reset_config or exit would
  // be cancelled.
  variable->flag = variable->type == ConfigVariable::kCommand;
}

void Config::ResetAll() {
  for (auto& [name, variable] : variables_) {
    // Read-only variables keep their values; removed ones are skipped because Find does not return
    // them.
    if (!variable->readOnly) {
      ApplyVariable(name);
    }
  }
}

// Every pair of spaces goes, pair by pair from the start of each run of spaces, so a run of n spaces
// leaves n mod 2: one pass over the line.
std::string Config::RemoveSpacePairs(const std::string& line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] != ' ') {
      out.push_back(line[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < line.size() && line[end] == ' ') {
      ++end;
    }
    // Three spaces leave one and two leave none, so "a  b" becomes "ab" while "a   b" becomes "a
    // b".
    if ((end - i) % 2 != 0) {
      out.push_back(' ');
    }
    i = end;
  }
  return out;
}

std::int32_t Config::ExecuteLine(const std::string& line, std::string* outName) {
  return RunLine(line, outName, false);
}

std::int32_t Config::RunLine(const std::string& line, std::string* outName, bool fromIni) {
  if (outName != nullptr) {
    outName->clear();
  }
  // The line is trimmed, leading backslashes dropped and space pairs removed before the name is
  // read.
  std::string work = line;
  StringTrim(work);
  StringTrimLeftChar(work, '\\');
  work = RemoveSpacePairs(work);
  if (work.empty()) {
    return kLineEmpty;
  }

  std::string name;
  std::size_t i = 0;
  // Spaces and backslashes before the name are skipped; the first one after it ends the name, and
  // i stays on that separator.
  for (; i < work.size(); ++i) {
    const char c = work[i];
    if (IsSpace(c) || c == '\\') {
      if (!name.empty()) {
        break;
      }
      continue;
    }
    name.push_back(c);
  }
  StringToLower(name);
  // The name is reported even when unknown, so Load can park the line under it for a later
  // AddVariable.
  if (outName != nullptr) {
    *outName = name;
  }
  ConfigVariable* variable = Find(name);
  if (variable == nullptr) {
    return kLineUnknown;
  }
  if (variable->type == ConfigVariable::kCommand) {
    // A command ignores any value on its line and is simply issued.
    SetBool(name, false);
    return kLineDone;
  }
  // The value starts right after the parsed name and ends before a "\\" comment.
  std::string value = work.substr(i);
  const std::size_t comment = value.find("\\\\");
  if (comment != std::string::npos) {
    value.resize(comment);
  }
  StringTrim(value);
  if (value.empty()) {
    return kLineNoValue;
  }
  // Console lines cannot set a read-only variable; only ini lines can.
  if (variable->readOnly && !fromIni) {
    return kLineReadOnly;
  }
  SetValueText(name, value);
  if (variable->readOnly) {
    variable->fromIni = true;
    // The stored text is read back from the field, so Save writes it in the field's own form
    // rather than as typed.
    variable->iniText = GetValueText(name);
  }
  return kLineDone;
}

void Config::GetVariableNames(std::vector<std::string>& out) const {
  out.clear();
  for (const auto& [name, variable] : variables_) {
    if (!variable->removed) {
      out.push_back(name);
    }
  }
}

void Config::Update() {
  // An issued reset_config is re-armed first, then every variable that is not read-only returns to
  // its default.
  if (!GetBool("reset_config")) {
    SetBool("reset_config", true);
    ResetAll();
  }
  for (auto& [name, variable] : variables_) {
    if (variable->removed || !variable->watch || variable->storage == nullptr) {
      continue;
    }
    switch (variable->type) {
      case ConfigVariable::kInteger: {
        const std::int32_t value = *static_cast<const std::int32_t*>(variable->storage);
        if (value != variable->lastInteger) {
          variable->changed = true;
          variable->lastInteger = value;
        }
        break;
      }
      case ConfigVariable::kFloat: {
        const float value = *static_cast<const float*>(variable->storage);
        // The tolerance means a change from 1.0 to 1.00005 is not marked; lastFloat stays put, so
        // slow drifts are marked once they pass 0.0001 in total.
        if (std::fabs(value - variable->lastFloat) > 0.0001f) {
          variable->changed = true;
          variable->lastFloat = value;
        }
        break;
      }
      case ConfigVariable::kBool: {
        const std::uint8_t value = *static_cast<const std::uint8_t*>(variable->storage);
        if (value != variable->lastBool) {
          variable->changed = true;
          variable->lastBool = value;
        }
        break;
      }
      case ConfigVariable::kText: {
        const std::string& value = *static_cast<const std::string*>(variable->storage);
        if (value != variable->lastText) {
          variable->changed = true;
          variable->lastText = value;
        }
        break;
      }
      default:
        break;
    }
  }
}

void Config::ClearChangedFlags() {
  for (auto& [name, variable] : variables_) {
    // Every variable is cleared, watched or not, and command flags are untouched.
    variable->changed = false;
  }
}

void Config::Load() {
  // The non-read-only variables return to their defaults and lines parked by an earlier Load are
  // dropped.
  ResetAll();
  pendingLines_.clear();
  iniKept_ = false;
  iniKeptReason_.clear();
  // A read-only value the last reading gave goes back to its default unless this file gives it again.
  for (auto& [name, variable] : variables_) {
    // A removed variable's kept text falls back to its default so revival does not bring back an
    // old ini value.
    if (variable->fromIni && variable->removed) {
      variable->keptText = variable->defaultText;
    } else if (variable->fromIni) {
      ApplyVariable(name);
    }
    variable->fromIni = false;
    variable->iniText.clear();
  }
  if (files_ != nullptr) {
    try {
      std::unique_ptr<FileTextual> file(files_->OpenTextFile(iniPath_, false, kTextEncodingAnsi));
      std::string line;
      while (file->ReadLine(line, true)) {
        std::string name;
        // A known name's line takes effect at once; an unknown one is parked, and a later line for
        // the same name replaces an earlier one.
        if (RunLine(line, &name, true) == kLineUnknown && !name.empty()) {
          pendingLines_[name] = line;
        }
      }
    } catch (const FileError& error) {
      // No ini file yet: the defaults stand and Save writes one. A file that is there but cannot be
      // read (no permission, another user's file) may hold the player's settings: the defaults stand
      // for this session, and Save leaves it as it is.
      if (!FileManager::IsMissingOnDisk(files_->ResolvePath(iniPath_))) {
        iniKept_ = true;
        iniKeptReason_ = error.GetMessage();
      }
    }
  }
  // The forced defaults are applied after the file, so they win over what it says.
  if (forceDefaultVideoMode_) {
    ApplyVariable("v_mode");
  }
  if (forceDefaultFullScreen_) {
    ApplyVariable("v_fullscreen");
  }
  CheckVideoMode();
}

// "v_mode" is "desktop" or width x height x bits in decimal. Anything else would reach the device as
// 640x480x16 and be written back as it stands at every save; a window larger than the display cannot be
// made, and an ini file that asks for one (written on a larger display, or by hand) would stop every
// start until edited. Each falls back to the default, as a mode the device lacks does, with one warning
// that says which fault it was.
void Config::CheckVideoMode() {
  if (StringToLowerCopy(v_mode) == "desktop") {
    return;
  }
  std::string fault;
  std::int64_t size[3] = {0, 0, 0};
  // Only 8, 16, 24 and 32 bits pass: "1024x768x15" is not a video mode.
  if (!ReadModeParts(v_mode, size) || (size[2] != 8 && size[2] != 16 && size[2] != 24 && size[2] != 32)) {
    fault = "is not a video mode (width x height x bits per pixel, or desktop)";
  } else if (size[0] < 0 || size[1] < 0) {
    fault = "has a negative size";
  } else if (size[0] == 0 || size[1] == 0) {
    fault = "has no size";
  } else {
    std::uint32_t displayWidth = 0;
    std::uint32_t displayHeight = 0;
    DisplaySize(displayWidth, displayHeight);
    // On a 1920x1080 display "2560x1440x32" is too large, while "1920x1080x32" passes.
    if (displayWidth == 0 || displayHeight == 0 || (size[0] <= displayWidth && size[1] <= displayHeight)) {
      return;
    }
    fault =
        "is larger than the display (" + UIntToString(displayWidth) + "x" + UIntToString(displayHeight) + ")";
  }
  if (log_ != nullptr) {
    log_->Warning("Video mode \"" + LogValue(v_mode) + "\" " + fault + "; the default mode is used");
  }
  ApplyVariable("v_mode");
}

std::string Config::LogValue(const std::string& value) {
  if (value.size() <= kLogValueLength) {
    return value;
  }
  const std::size_t left = value.size() - kLogValueLength;
  // A value one character over the limit ends with "... (1 more character)".
  return value.substr(0, kLogValueLength) + "... (" + std::to_string(left) +
         (left == 1 ? " more character)" : " more characters)");
}

bool Config::TakeSaveFailure(std::string& error, int* systemError) {
  // A failure is handed out once: it is cleared here, so a second call returns false until Save
  // fails again.
  if (!saveFailed_) {
    return false;
  }
  saveFailed_ = false;
  error = std::move(saveFailure_);
  saveFailure_.clear();
  if (systemError != nullptr) {
    *systemError = saveFailureCode_;
  }
  saveFailureCode_ = 0;
  return true;
}

bool Config::Save() {
  // Without a file manager nothing is written and no failure is recorded for TakeSaveFailure.
  if (files_ == nullptr) {
    return false;
  }
  if (iniKept_) {
    // The unreadable ini is reported only on the first Save; later calls return false silently.
    if (!iniKeptLogged_ && log_ != nullptr) {
      log_->Error("\"" + FileManager::GetFullPath(files_->ResolvePath(iniPath_)) + "\" cannot be read (" +
                  iniKeptReason_ + "); it is left as it is and the settings are not saved in this session");
    }
    iniKeptLogged_ = true;
    return false;
  }
  // The new file is written beside the old one and replaces it only when complete and on the disk, so a
  // failed save or a power cut never leaves a truncated ini behind. The temporary name carries the
  // process's identifier: a second instance saving at the same time writes its own.
  const std::string temporary = iniPath_ + "." + UIntToString(GetCurrentProcessId()) + ".tmp";
  try {
    std::unique_ptr<FileTextual> file(files_->OpenTextFile(temporary, true, kTextEncodingAnsi));
    for (const auto& [name, variable] : variables_) {
      // Skipped: unsaved variables, commands, and read-only ones the ini never gave.
      if (!variable->saved || variable->type == ConfigVariable::kCommand ||
          (variable->readOnly && !variable->fromIni)) {
        continue;
      }
      // Each line is the name, a space and the value, the form RunLine reads back on the next
      // Load.
      file->WriteText(name + " " + (variable->readOnly ? variable->iniText : GetValueText(name)));
      file->WriteNewLine();
    }
    file->Commit();
    file->Close();
    if (!files_->ReplaceFile(temporary, iniPath_)) {
      // Taken before the message is built: the order in which a call's arguments are evaluated is
      // unspecified, and the path's code may run first.
      const int replaceError = errno;
      throw FileError(
          "Failed to open \"" + FileManager::GetFullPath(files_->ResolvePath(iniPath_)) + "\" file",
          replaceError);
    }
    return true;
  } catch (const FileError& error) {
    // The temporary file is removed and the failure kept for TakeSaveFailure; only FileError is
    // caught here.
    files_->RemoveFile(temporary);
    if (log_ != nullptr) {
      log_->Error(error.GetMessage());
    }
    saveFailed_ = true;
    saveFailure_ = error.GetMessage();
    saveFailureCode_ = error.GetSystemError();
    return false;
  }
}

void Config::ParseMode(const std::string& text, std::uint32_t* width, std::uint32_t* height,
                       std::uint32_t* bits) {
  // Without two x separators, as in "desktop", the result is 640x480x16; "1024x768x32" splits at
  // positions 4 and 8 into 1024, 768 and 32.
  std::uint32_t w = 640;
  std::uint32_t h = 480;
  std::uint32_t b = 16;
  const std::size_t first = text.find_first_of("xX");
  const std::size_t second = first == std::string::npos ? first : text.find_first_of("xX", first + 1);
  if (second != std::string::npos) {
    w = StringToUIntBase(text.substr(0, first), 10);
    h = StringToUIntBase(text.substr(first + 1, second - first - 1), 10);
    b = StringToUIntBase(text.substr(second + 1), 10);
  }
  // Each output is written only when its pointer is given.
  if (width != nullptr) {
    *width = w;
  }
  if (height != nullptr) {
    *height = h;
  }
  if (bits != nullptr) {
    *bits = b;
  }
}

}  // namespace CorvantisEngine
