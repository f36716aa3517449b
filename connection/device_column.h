// The device column of the status page and the bottom bar's device picture,
// as the connection procedure shows them: the column of a lost unit, the
// identity rows of a connected device, the pictures of its kind and
// generation, and the device's update buttons. Each call queues the
// notifications in the order the interface applies them; nothing is kept.
//
// Worker thread only.
#pragma once

#include <string>

#include "core/app_constants.h"
#include "worker/ui_target.h"

namespace voltrane {

struct ProcedureContext;

// A value text of the column and its colour.
struct ColumnText {
  std::string text;
  Rgb colour;
};

class DeviceColumn {
 public:
  explicit DeviceColumn(ProcedureContext& context) : m_context(context) {}

  // Nothing connected: update buttons inactive, links and section off, the
  // scheme's unit off, every row grey, the bottom bar's picture "none".
  void ShowNoDevice();

  // The link, section and second link pictures on.
  void ShowLinksOn();
  // The four rows of a connected device: captions yellow, status "connected"
  // and the serial number in white, `version` and `available` as given.
  void ShowIdentityTexts(const ColumnText& version, const std::string& available);
  // The links on, then the four rows.
  void ShowIdentityRows(const ColumnText& version, const std::string& available);

  // The scheme's device picture, then the bottom bar's; None shows nothing.
  void ShowPictures(UiPicture scheme, UiPicture bottomBar);
  void Show(UiTarget panel, UiPicture picture);
  void SetUpdateButtons(bool active);

  // The version texts of the column: the main program's (with the beta
  // number), the bootloader's, an unsupported device's and that of a unit
  // whose program failed to start.
  ColumnText MainProgramVersion() const;
  ColumnText BootloaderVersion() const;
  static ColumnText UnsupportedVersion();
  ColumnText ProgramFailureVersion() const;
  // The main program's or the bootloader's text, by the unit's state.
  ColumnText RunningVersion() const;

  // The value text of the available-version row while nothing is checked.
  std::string NotChecked() const;

 private:
  void Row(UiTarget label, UiTarget value, const std::string& text, Rgb labelColour, Rgb valueColour);

  ProcedureContext& m_context;
};

}  // namespace voltrane
