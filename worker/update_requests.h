// The worker's handlers of the update requests and of the start-up work:
//   11, 12  manual unit / adapter firmware update from a chosen file
//   29, 30  the firmware entry chosen in the unit / adapter version picker
//   31      download of a program installer, with its digest check
//   32, 33  unit / adapter firmware update from the update server
//   34, 35  abort of the running unit / adapter firmware update (dropped,
//           with a trace line, when no update of that device runs)
//   36-38   update checks for the program, the adapter and the unit
//   53      start-up work: the update list and the update window's picture
//
// Firmware updates are only checked against what is connected and handed
// to the connection procedure as tasks; a refused request leaves no task
// behind and never waits for a unit. The checks, the installer download and
// the start-up work run synchronously inside the request and block the
// worker meanwhile (each transfer is bounded by its limits). Every outcome
// is a status-line text in the worker's colour; pickers, buttons, tabs and
// the program's progress bar are driven through notifications. An
// UpdateBaseUrl that the installation refused makes the checks and the
// installer download refuse with the refusal (the list is emptied) and the
// start-up work do nothing; nothing is fetched from it.
//
// Start-up picture: when the update list names a picture N whose copy in
// the private cache is missing or stale, it is downloaded to PicturePath(N)
// (and kept only with the listed digest; a picture listed without one is
// not fetched). On success the worker queues
// EVT_WK_IMAGE for UiTarget::UpdateFramePicture whose text is the picture
// NAME N (not a path, not relative to the language's images folder: the
// interface loads PicturePath(N)), then EVT_WK_CONFIG_VALUE "ImgFirmEdit"
// = N, the same name the update window loads at construction. On any
// failure nothing is queued.
//
// Worker thread only.
#pragma once

#include <string>

#include "online/http_transfer.h"

namespace voltrane {

class WorkerLoop;
struct WorkerContext;

// Data block of kinds 11 and 12: the full path of the chosen firmware file.
struct ManualFirmwareFile {
  std::string path;
};

// Data block of kind 31: the chosen program entry's installer file name and
// its listed digest ("xx-xx-...", compared byte for byte).
struct InstallerRequest {
  std::string m_fileName;
  std::string m_md5;
};

// Installs the handlers of kinds 11, 12, 29 to 38 and 53 on `loop`.
// `context` must outlive the loop's use of them. A request that lacks its
// data block is dropped. The update list comes from the UpdateBaseUrl of
// context.installation, verified against its CaBundle, both read at each
// download; the installers and the picture come from the context's
// downloaders, which carry their own.
void RegisterUpdateRequests(WorkerLoop& loop, WorkerContext& context);
// The same with other time and size limits for the update-list downloads
// (tests); their caBundle is replaced by the installation's.
void RegisterUpdateRequests(WorkerLoop& loop, WorkerContext& context, const TransferLimits& listLimits);

}  // namespace voltrane
