// The file of unsent statistics reports on any bytes: the queue loads its
// lines, each decodes (Base64) into a report, and a saved queue loads back
// to the same entries.
#include <cstddef>
#include <cstdint>
#include <string>

#include "online/stats_queue.h"
#include "online/stats_report.h"
#include "online/stats_upload.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  voltrane::fuzz::SilenceTrace();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = voltrane::fuzz::ScratchFolder() + "/_vlt";
  voltrane::fuzz::WriteFile(path, data, size);
  // Nothing is uploaded: the address is never used.
  voltrane::StatsUploadSettings upload;
  upload.url = "https://127.0.0.1:9/none";

  voltrane::StatsQueue queue(path, upload);
  FUZZ_CHECK(queue.Load());
  FUZZ_CHECK(queue.Save());
  voltrane::StatsQueue reloaded(path, upload);
  FUZZ_CHECK(reloaded.Load());
  FUZZ_CHECK(reloaded.Entries() == queue.Entries());

  // The first reports as the scheduled send takes them (the saved-report
  // target fuzzes the reports themselves).
  for (int sent = 0; sent < 4 && queue.Size() > 0; ++sent) {
    std::string text;
    FUZZ_CHECK(queue.Front(text));
    voltrane::StatsReport report;
    report.ParseSaved(text);
    (void)report.PostBody();
    queue.PopFront();
  }
  while (queue.Size() > 0) queue.PopFront();
  std::string none;
  FUZZ_CHECK(!queue.Front(none));
  return 0;
}
