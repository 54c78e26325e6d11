/*
 * Recognises the value switches one argument at a time. ApplyValueSwitch tries each name as a
 * prefix of the argument in a fixed order and hands the text after the colon to a small reader for
 * that switch. When the reader refuses the value, the name goes into `unusable` and, for every
 * switch but -silent:, the field keeps its earlier value. HasSilentSwitch reuses the same prefix
 * test, so its answer matches the prefix rule parsing applies.
 */
#include "settings/value_switches.h"

namespace settings {

namespace {

constexpr wchar_t kSilent[] = L"-silent:";

bool StartsWith(const std::wstring& text, const wchar_t* prefix,
                std::wstring* rest) {
  const std::wstring head(prefix);
  // compare limits itself to the text's length, so a shorter argument such as "-dir" compares
  // unequal to "-dir:" and returns false without going out of range.
  if (text.compare(0, head.size(), head) != 0) return false;
  *rest = text.substr(head.size());
  return true;
}

// "0" or "1" exactly.
bool ReadBit(const std::wstring& value, bool* bit) {
  // Anything else, such as "01", "yes" or an empty value, is refused.
  if (value == L"0" || value == L"1") {
    *bit = value == L"1";
    return true;
  }
  return false;
}

bool ReadOption(const std::wstring& value, OptionSwitch* option) {
  bool bit = false;
  if (!ReadBit(value, &bit)) return false;
  *option = bit ? OptionSwitch::kOn : OptionSwitch::kOff;
  return true;
}

// Decimal digits only, 1 to kMaxTimeoutSeconds.
bool ReadSeconds(const std::wstring& value, unsigned* seconds) {
  // Nine digits at most keeps result * 10 within a 32-bit unsigned, so "99999999999" is refused by
  // length and never wraps around to a small accepted number.
  if (value.empty() || value.size() > 9) return false;
  unsigned result = 0;
  for (wchar_t c : value) {
    if (c < L'0' || c > L'9') return false;
    result = result * 10 + static_cast<unsigned>(c - L'0');
  }
  // "-5" has already failed the digit check; here 0 and anything above 86400 are refused.
  if (result == 0 || result > kMaxTimeoutSeconds) return false;
  *seconds = result;
  return true;
}

}  // namespace

bool ApplyValueSwitch(const std::wstring& arg, ValueSwitches* switches) {
  std::wstring value;
  bool usable = true;
  const char* name = nullptr;
  if (StartsWith(arg, kSilent, &value)) {
    name = "-silent:";
    // silent is set before the value is checked, so "-silent:1" is still an unattended run, and it
    // is also listed as unusable.
    switches->silent = true;
    usable = value.empty();
  } else if (StartsWith(arg, L"-dir:", &value)) {
    name = "-dir:";
    // dir_given is set only along with a value, so an empty -dir: leaves an earlier path in place.
    usable = !value.empty();
    if (usable) {
      switches->dir_given = true;
      switches->dir = value;
    }
  } else if (StartsWith(arg, L"-desktop:", &value)) {
    name = "-desktop:";
    usable = ReadOption(value, &switches->desktop);
  } else if (StartsWith(arg, L"-taskbar:", &value)) {
    name = "-taskbar:";
    usable = ReadOption(value, &switches->taskbar);
  } else if (StartsWith(arg, L"-autorun:", &value)) {
    name = "-autorun:";
    usable = ReadOption(value, &switches->autorun);
  } else if (StartsWith(arg, L"-log:", &value)) {
    name = "-log:";
    usable = !value.empty();
    if (usable) switches->log_path = value;
  } else if (StartsWith(arg, L"-timeout:", &value)) {
    name = "-timeout:";
    usable = ReadSeconds(value, &switches->timeout_seconds);
  } else if (StartsWith(arg, L"-deleteOldData:", &value)) {
    name = "-deleteOldData:";
    usable = ReadBit(value, &switches->delete_old_data);
  } else if (StartsWith(arg, L"-launch:", &value)) {
    name = "-launch:";
    usable = ReadBit(value, &switches->launch);
  } else {
    // Returns before touching `unusable`, so an unknown argument is left for the substring
    // switches.
    return false;
  }
  if (!usable) switches->unusable.push_back(name);
  return true;
}

bool HasSilentSwitch(const std::vector<std::wstring>& args) {
  std::wstring rest;
  // Starts at 1 to skip args[0], the program's own name.
  for (size_t i = 1; i < args.size(); ++i) {
    if (StartsWith(args[i], kSilent, &rest)) return true;
  }
  return false;
}

}  // namespace settings
