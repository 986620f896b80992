// The Windows virtual-key codes of SDL's scancodes and the UTF-16 units of SDL's text.
#include <SDL.h>

#include <string>

#include "platform/sdl/SdlWindow.h"
#include "platform/sdl/SdlWindow_Local.h"
#include "platform/win32/WinMessages.h"

namespace platform::sdl {

namespace {

// One row of the table that both lookups scan from the top. Where a virtual key has several rows
// (VK_RETURN, VK_SHIFT, VK_CONTROL, VK_MENU), the way back yields the first row's scancode, so
// VK_SHIFT gives SDL_SCANCODE_LSHIFT.
struct KeyPair {
  int vk;
  SDL_Scancode scancode;
};

// Both sides of a modifier map to the generic code in key messages, as Windows reports them.
const KeyPair kKeys[] = {
    {VK_BACK, SDL_SCANCODE_BACKSPACE},
    {VK_TAB, SDL_SCANCODE_TAB},
    {VK_RETURN, SDL_SCANCODE_RETURN},
    {VK_RETURN, SDL_SCANCODE_KP_ENTER},
    {VK_SHIFT, SDL_SCANCODE_LSHIFT},
    {VK_SHIFT, SDL_SCANCODE_RSHIFT},
    {VK_CONTROL, SDL_SCANCODE_LCTRL},
    {VK_CONTROL, SDL_SCANCODE_RCTRL},
    {VK_MENU, SDL_SCANCODE_LALT},
    {VK_MENU, SDL_SCANCODE_RALT},
    {VK_PAUSE, SDL_SCANCODE_PAUSE},
    {VK_CAPITAL, SDL_SCANCODE_CAPSLOCK},
    {VK_ESCAPE, SDL_SCANCODE_ESCAPE},
    {VK_SPACE, SDL_SCANCODE_SPACE},
    {VK_PRIOR, SDL_SCANCODE_PAGEUP},
    {VK_NEXT, SDL_SCANCODE_PAGEDOWN},
    {VK_END, SDL_SCANCODE_END},
    {VK_HOME, SDL_SCANCODE_HOME},
    {VK_LEFT, SDL_SCANCODE_LEFT},
    {VK_UP, SDL_SCANCODE_UP},
    {VK_RIGHT, SDL_SCANCODE_RIGHT},
    {VK_DOWN, SDL_SCANCODE_DOWN},
    {VK_SNAPSHOT, SDL_SCANCODE_PRINTSCREEN},
    {VK_INSERT, SDL_SCANCODE_INSERT},
    {VK_DELETE, SDL_SCANCODE_DELETE},
    {VK_LWIN, SDL_SCANCODE_LGUI},
    {VK_RWIN, SDL_SCANCODE_RGUI},
    {VK_APPS, SDL_SCANCODE_APPLICATION},
    {VK_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY},
    {VK_ADD, SDL_SCANCODE_KP_PLUS},
    {VK_SUBTRACT, SDL_SCANCODE_KP_MINUS},
    {VK_DECIMAL, SDL_SCANCODE_KP_PERIOD},
    {VK_DIVIDE, SDL_SCANCODE_KP_DIVIDE},
    {VK_NUMLOCK, SDL_SCANCODE_NUMLOCKCLEAR},
    {VK_SCROLL, SDL_SCANCODE_SCROLLLOCK},
    {VK_OEM_1, SDL_SCANCODE_SEMICOLON},
    {VK_OEM_PLUS, SDL_SCANCODE_EQUALS},
    {VK_OEM_COMMA, SDL_SCANCODE_COMMA},
    {VK_OEM_MINUS, SDL_SCANCODE_MINUS},
    {VK_OEM_PERIOD, SDL_SCANCODE_PERIOD},
    {VK_OEM_2, SDL_SCANCODE_SLASH},
    {VK_OEM_3, SDL_SCANCODE_GRAVE},
    {VK_OEM_4, SDL_SCANCODE_LEFTBRACKET},
    {VK_OEM_5, SDL_SCANCODE_BACKSLASH},
    {VK_OEM_6, SDL_SCANCODE_RIGHTBRACKET},
    {VK_OEM_7, SDL_SCANCODE_APOSTROPHE},
};

}  // namespace

// Returns 0 for every other key, so a nonzero result means the key types this character.
int ControlCharacter(int vk) {
  switch (vk) {
    case VK_BACK:
      return 0x08;
    case VK_TAB:
      return 0x09;
    case VK_RETURN:
      return 0x0D;
    case VK_ESCAPE:
      return 0x1B;
    default:
      return 0;
  }
}

// The lead byte's high bits give the number of continuation bytes, and each one adds six bits. For
// example, "é" is C3 A9: c starts as 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is one unit.
std::u16string Utf16(const char* text) {
  std::u16string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    char32_t c;
    int extra;
    if (*p < 0x80) {
      c = *p;
      extra = 0;
    } else if ((*p & 0xE0) == 0xC0) {
      c = *p & 0x1F;
      extra = 1;
    } else if ((*p & 0xF0) == 0xE0) {
      c = *p & 0x0F;
      extra = 2;
    } else if ((*p & 0xF8) == 0xF0) {
      c = *p & 0x07;
      extra = 3;
    } else {
      // A byte that cannot start a sequence, such as a stray continuation byte, is dropped alone.
      ++p;
      continue;
    }
    ++p;
    bool ok = true;
    for (int i = 0; i < extra; ++i) {
      // Without a continuation byte the whole sequence is dropped. p stays on the offending byte,
      // so it is decoded again as a lead byte. The terminating zero fails this test too, so a
      // sequence cut short at the end never reads past it.
      if ((*p & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (*p++ & 0x3F);
    }
    if (!ok)
      continue;
    // Code points above the BMP become a surrogate pair. For example, U+1F600 leaves 0xF600, whose
    // high ten bits 0x3D give 0xD83D and whose low ten bits 0x200 give 0xDE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

// Letters, digits, F1 to F12 and the keypad digits are consecutive in both codes, so they map by
// offset. SDL puts 0 after 9 in each row, hence the separate cases. For example, SDL_SCANCODE_KP_3
// gives VK_NUMPAD0 + 1 + 2.
int VirtualKeyFromScancode(int scancode) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return 'A' + (scancode - SDL_SCANCODE_A);
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return '1' + (scancode - SDL_SCANCODE_1);
  if (scancode == SDL_SCANCODE_0)
    return '0';
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return VK_F1 + (scancode - SDL_SCANCODE_F1);
  if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9) {
    return VK_NUMPAD0 + 1 + (scancode - SDL_SCANCODE_KP_1);
  }
  if (scancode == SDL_SCANCODE_KP_0)
    return VK_NUMPAD0;
  // Any scancode not in the table gives 0.
  for (const KeyPair& pair : kKeys) {
    if (pair.scancode == scancode)
      return pair.vk;
  }
  return 0;
}

// The side-specific modifier codes are matched before the table, which holds only the generic
// ones. A generic modifier therefore maps to its left-hand key through the table's first row.
int ScancodeFromVirtualKey(int vk) {
  if (vk >= 'A' && vk <= 'Z')
    return SDL_SCANCODE_A + (vk - 'A');
  if (vk >= '1' && vk <= '9')
    return SDL_SCANCODE_1 + (vk - '1');
  if (vk == '0')
    return SDL_SCANCODE_0;
  if (vk >= VK_F1 && vk <= VK_F12)
    return SDL_SCANCODE_F1 + (vk - VK_F1);
  if (vk == VK_NUMPAD0)
    return SDL_SCANCODE_KP_0;
  // This covers VK_NUMPAD0 + 1 through VK_NUMPAD0 + 9. For example, VK_NUMPAD0 + 4 gives
  // SDL_SCANCODE_KP_1 + 3.
  if (vk > VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
    return SDL_SCANCODE_KP_1 + (vk - VK_NUMPAD0 - 1);
  switch (vk) {
    case VK_LSHIFT:
      return SDL_SCANCODE_LSHIFT;
    case VK_RSHIFT:
      return SDL_SCANCODE_RSHIFT;
    case VK_LCONTROL:
      return SDL_SCANCODE_LCTRL;
    case VK_RCONTROL:
      return SDL_SCANCODE_RCTRL;
    case VK_LMENU:
      return SDL_SCANCODE_LALT;
    case VK_RMENU:
      return SDL_SCANCODE_RALT;
    default:
      break;
  }
  for (const KeyPair& pair : kKeys) {
    if (pair.vk == vk)
      return pair.scancode;
  }
  return SDL_SCANCODE_UNKNOWN;
}

}  // namespace platform::sdl
