// One page of the main screen (status, settings, sensors, statistics,
// trouble codes). A page builds its controls inside the panel it is given,
// binds its own handlers, applies the worker notifications it names, and
// answers the frame's reads of what it shows.
//
// Interface thread only. The page's controls belong to the window tree; the
// page object belongs to the main screen and lives as long as it.
#pragma once

#include <optional>
#include <vector>

#include "worker/notification.h"

class wxWindow;

class ScreenPage {
 public:
  virtual ~ScreenPage() = default;

  // The page's panel (1200 x 554 at 0, 0 of the page host).
  virtual wxWindow* Panel() = 0;

  // The notification types this page applies; the main screen routes each
  // to every page that names it, in page order.
  virtual std::vector<voltrane::NotificationType> HandledNotifications() const { return {}; }
  virtual void OnNotification(const voltrane::Notification&) {}

  // The value a setting (index 0..26 in SettingIndex order) shows on this
  // page; nothing when the setting is not on this page.
  virtual std::optional<int> SettingValue(int /*index*/) const { return std::nullopt; }

  // The page became the shown one (after its tab was clicked).
  virtual void OnShown() {}
  // A page tab was clicked (this page's own when `ownTab`), after the pages
  // were switched.
  virtual void OnTabClicked(bool /*ownTab*/) {}
  // The connected device changed (after the main screen stored it).
  virtual void OnIdentityChanged() {}
};
