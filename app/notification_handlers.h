// The handlers that apply the worker's notifications to the main screen's
// controls: label and colour, colour, text value, progress bar look and
// percentage, prepared picture, picture file, show/hide, button and toggle
// states, the error box's line and its open/close round trip.
//
// Records name their controls (UiTarget, UiPicture); the handlers look them
// up in the UiTargetRegistry that Attach makes. A record whose control is
// not registered, or is of another kind than the notification needs, is
// dropped silently. The handlers keep no state between notifications except
// the pictures loaded from files, which they own for as long as a panel
// shows them.
//
// Interface thread only. The error box's open runs a nested modal loop, in
// which later notifications (its close among them) are applied.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <wx/bitmap.h>

#include "screens/main/ui_target_registry.h"
#include "worker/notification.h"
#include "worker/worker_message.h"

namespace voltrane {
class LanguageResources;
}
class NotificationDispatcher;

class NotificationHandlers : public std::enable_shared_from_this<NotificationHandlers> {
 public:
  // Posts one request to the worker's queue (the abort of the error box).
  using RequestPoster = std::function<void(voltrane::WorkerMessage)>;

  // Sets this class's handlers on `dispatcher`, which shares their
  // ownership: they live while the dispatcher keeps them. `resources`
  // (picture files) and `targets` (the main screen's table of controls)
  // must outlive the dispatcher.
  static void Attach(NotificationDispatcher& dispatcher, const voltrane::LanguageResources& resources,
                     UiTargetRegistry& targets, RequestPoster post);

  NotificationHandlers(const voltrane::LanguageResources& resources, UiTargetRegistry& targets, RequestPoster post);

  void OnControlLabelColour(const voltrane::Notification& notification);
  void OnControlColour(const voltrane::Notification& notification);
  void OnTextValue(const voltrane::Notification& notification);
  void OnProgressBar(const voltrane::Notification& notification);
  void OnProgressPercent(const voltrane::Notification& notification);
  void OnControlValue(const voltrane::Notification& notification);
  void OnImage(const voltrane::Notification& notification);
  void OnShow(const voltrane::Notification& notification);
  void OnButtonState(const voltrane::Notification& notification);
  void OnToggleState(const voltrane::Notification& notification);
  void OnErrorText(const voltrane::Notification& notification);
  // Open: runs the box modally unless it is up; the user's end (16) posts
  // E_WorkerMessage_AbortOperation. Close: ends a box that is up with 1,
  // posting nothing.
  void OnErrorDialog(const voltrane::Notification& notification);

  UiTargetRegistry& Targets() { return m_targets; }

 private:
  // The file a picture notification names for `target`.
  std::string PictureFile(voltrane::UiTarget target, const std::string& name) const;

  const voltrane::LanguageResources& m_resources;
  RequestPoster m_post;
  UiTargetRegistry& m_targets;
  // Pictures loaded from files, one per panel, kept while the panel shows it.
  std::map<voltrane::UiTarget, std::unique_ptr<wxBitmap>> m_loadedPictures;
};
