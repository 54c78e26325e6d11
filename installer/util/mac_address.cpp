/*
 * Picks the machine's MAC address from the adapter list. GetMacAddress reads the list with
 * GetAdaptersInfo into a buffer, enlarged once if the first call reports it too small. It turns
 * each adapter into AdapterFacts (last mask, six address bytes), prints those with a mask, and
 * leaves the choice to ChooseMacAddress. That choice works only on the facts, so it can run
 * without the system call.
 */
#include "installer/util/mac_address.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstdio>
#include <cstring>

namespace util {

namespace {

// Each prefix is eight characters in FormatMacAddress's upper-case form, so the comparison in
// IsVirtual matches text exactly.
const char* const kVirtualPrefixes[] = {"00:0C:29", "00:50:56", "00:05:69",
                                        "0A:00:27"};

bool HasConfiguredMask(const AdapterFacts& adapter) {
  return !adapter.last_mask.empty() && adapter.last_mask != "0.0.0.0";
}

// Compares the first eight characters, for example "00:0C:29:11:22:33" against "00:0C:29".
bool IsVirtual(const std::string& text) {
  for (const char* prefix : kVirtualPrefixes) {
    if (text.compare(0, 8, prefix) == 0) return true;
  }
  return false;
}

std::vector<AdapterFacts> ToFacts(const IP_ADAPTER_INFO* info) {
  std::vector<AdapterFacts> adapters;
  for (; info != nullptr; info = info->Next) {
    AdapterFacts facts;
    const IP_ADDR_STRING* entry = &info->IpAddressList;
    while (entry->Next != nullptr) entry = entry->Next;
    facts.last_mask = entry->IpMask.String;
    memcpy(facts.address, info->Address, sizeof(facts.address));
    adapters.push_back(facts);
  }
  return adapters;
}

}  // namespace

std::string FormatMacAddress(const unsigned char address[6]) {
  char text[18];
  snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", address[0],
           address[1], address[2], address[3], address[4], address[5]);
  return text;
}

std::string ChooseMacAddress(const std::vector<AdapterFacts>& adapters) {
  std::string result;
  std::string fallback;
  for (const AdapterFacts& adapter : adapters) {
    if (!HasConfiguredMask(adapter)) continue;
    std::string text = FormatMacAddress(adapter.address);
    // The all-zero text is skipped even when the mask is configured.
    if (text == "00:00:00:00:00:00") continue;
    if (IsVirtual(text)) {
      // Only the first virtual address is kept, while `result` is overwritten, so the last
      // physical one wins.
      if (fallback.empty()) fallback = text;
    } else {
      result = text;
    }
  }
  return result.empty() ? fallback : result;
}

std::string GetMacAddress() {
  // 640 bytes hold one adapter; the call says how much a longer list needs.
  std::vector<unsigned char> buffer(640);
  ULONG size = static_cast<ULONG>(buffer.size());
  DWORD status =
      GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
  if (status == ERROR_BUFFER_OVERFLOW) {
    buffer.resize(size);
    status = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()),
                             &size);
  }
  // Any other failure, including a failed retry, gives kFallbackMacAddress, not an empty string.
  if (status != ERROR_SUCCESS) return kFallbackMacAddress;
  std::vector<AdapterFacts> adapters =
      ToFacts(reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data()));
  // This prints every adapter with a mask, including all-zero and virtual ones that the choice may
  // skip.
  for (const AdapterFacts& adapter : adapters) {
    if (HasConfiguredMask(adapter))
      printf("mac address:%s\n", FormatMacAddress(adapter.address).c_str());
  }
  return ChooseMacAddress(adapters);
}

}  // namespace util
