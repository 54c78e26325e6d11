/*
 * Turns virtual-key codes into the hot-key field's names and text: ranges are computed, the other
 * codes looked up in a small table, and unknown codes get an empty name. HotkeyText(true, false,
 * true, 112) gives "Ctrl + Alt + F1".
 */
#include "uikit/hotkey_rules.h"

namespace uikit {

namespace {

struct NamedKey {
  int key;
  const wchar_t* name;
};

const NamedKey kNamedKeys[] = {
    {37, L"Left"}, {38, L"Up"}, {39, L"Right"}, {40, L"Down"}, {106, L"*"},
    {107, L"+"},   {109, L"-"}, {189, L"-"},    {110, L"."},   {190, L"."},
    {111, L"/"},   {191, L"/"}, {186, L";"},    {187, L"="},   {188, L","},
    {192, L"`"},   {219, L"["}, {220, L"\\"},   {221, L"]"},   {222, L"'"},
};

}  // namespace

std::wstring HotkeyKeyName(int key) {
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
    return std::wstring(1, static_cast<wchar_t>(key));
  if (key >= 96 && key <= 105) return L"Num " + std::to_wstring(key - 96);
  // F names count from 111, so 112 is F1 and 123 is F12.
  if (key >= 112 && key <= 123) return L"F" + std::to_wstring(key - 111);
  for (const NamedKey& named : kNamedKeys) {
    if (named.key == key) return named.name;
  }
  return std::wstring();
}

int HotkeyStoredKey(int key) {
  if (key >= 16 && key <= 18) return 0;
  // A key without a name stores 0, just like a lone modifier.
  return HotkeyKeyName(key).empty() ? 0 : key;
}

std::wstring HotkeyText(bool ctrl, bool shift, bool alt, int key) {
  std::wstring text;
  if (ctrl) text += L"Ctrl + ";
  if (shift) text += L"Shift + ";
  if (alt) text += L"Alt + ";
  text += HotkeyKeyName(key);
  if (text.empty()) text = L"\x65E0";  // 无
  return text;
}

int HotkeyFrameCell(int state) {
  // Maps state order normal, pressed, hover, disabled onto strip order normal, hover, pressed,
  // disabled.
  switch (state) {
    case 1:
      return 2;  // pressed
    case 2:
      return 1;  // hover
    case 3:
      return 3;  // disabled
    default:
      return 0;
  }
}

}  // namespace uikit
