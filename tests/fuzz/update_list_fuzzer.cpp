// The update server's list on any bytes, and the selections made from it for
// the program, the adapter and the connected unit. Every entry must come
// from one record of the list, and the selections from the list itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/update_entry.h"
#include "online/download_name.h"
#include "online/update_list.h"
#include "online/update_selection.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using voltrane::UpdateEntry;

// Compares whole entries with UpdateEntry's own ==, so a picked entry that merely resembles one in
// the list is not accepted.
bool InList(const std::vector<UpdateEntry>& list, const UpdateEntry& entry) {
  return std::find(list.begin(), list.end(), entry) != list.end();
}

// The size bound goes with the membership test: membership alone would accept one entry returned
// many times over, beyond the length of the list.
void CheckPicked(const std::vector<UpdateEntry>& list, const std::vector<UpdateEntry>& picked) {
  FUZZ_CHECK(picked.size() <= list.size());
  for (const UpdateEntry& entry : picked) FUZZ_CHECK(InList(list, entry));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  voltrane::fuzz::SilenceTrace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  std::vector<UpdateEntry> list;
  // Parsing has to report success whatever the bytes are, empty input included.
  FUZZ_CHECK(voltrane::ParseUpdateList(bytes, list));

  // An upper bound on the entries: text without a separator is one record, and each newline or bar
  // can add one more. "a|b\n" gives 3, though its last record is blank.
  std::size_t records = 1;
  for (std::uint8_t b : bytes) records += b == '\n' || b == '|';
  FUZZ_CHECK(list.size() <= records);
  for (const UpdateEntry& entry : list) {
    for (const std::string* field : {&entry.m_kind, &entry.m_target, &entry.m_channel, &entry.m_fileName,
                                     &entry.m_md5, &entry.m_extra}) {
      // A separator left inside a field would mean the text was not cut there.
      FUZZ_CHECK(field->find_first_of(":|\r\n") == std::string::npos);
    }
    (void)voltrane::IsSafeDownloadName(entry.m_fileName);
  }

  CheckPicked(list, voltrane::PickProgramEntries(list));
  CheckPicked(list, voltrane::PickAdapterEntries(list, "PADRIX-R2"));
  for (int type : {voltrane::D_DeviceType_V2, voltrane::D_DeviceType_V3}) {
    // Walks the firmware types as integers, both ends included, so the loop relies on Basic not
    // being numbered above Unknown.
    for (int firmware = voltrane::D_FirmwareType_Basic; firmware <= voltrane::D_FirmwareType_Unknown; ++firmware) {
      voltrane::SelectionDevice unit;
      unit.device = voltrane::D_Device_ZIREL;
      unit.type = static_cast<voltrane::D_DeviceType>(type);
      unit.firmwareType = static_cast<voltrane::D_FirmwareType>(firmware);
      unit.firmwareState = voltrane::D_FirmwareState_MainProgram;
      unit.pcbData = "ZR2-PCB-07";
      CheckPicked(list, voltrane::PickDeviceEntries(list, unit));
    }
  }
  // Only the device is set here; the other fields keep what SelectionDevice starts with.
  voltrane::SelectionDevice korvaline;
  korvaline.device = voltrane::D_Device_KORVALINE;
  CheckPicked(list, voltrane::PickDeviceEntries(list, korvaline));
  return 0;
}
