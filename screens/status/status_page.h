// The status page, first page of the main screen: the program (left), the
// Padrix adapter (middle) and the device on it (right), each column with
// its section bar, scheme picture, rows of label and value, progress bar,
// check-updates and download buttons and version picker; the adapter and
// device columns also with a manual-update button and its file dialog.
//
// The worker drives most of the page by name (the UiTarget and UiPicture
// rows the constructor registers); the page itself applies the three
// version lists and the installer files status, and its buttons raise the
// update events towards the frame, after a question where an update is
// aborted or a file is used.
//
// Interface thread only. The controls belong to the window tree; the page
// object keeps the pictures and picture sets they borrow.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/string.h>

#include "core/update_entry.h"
#include "screens/main/screen_page.h"

class ScreenContext;
class ImagePanel;
class ImageSet;
class MyTransparentStaticText;
class PaintedText;
class UpdateColumn;
class wxFileDialog;
class wxCommandEvent;

class StatusPage : public ScreenPage {
 public:
  // The places, pictures and names of the adapter's or the device's column.
  struct FirmwareColumn;
  // Shows a firmware file dialog; the chosen full path, or nothing when it
  // was cancelled. The program's runs the dialog modally; tests replace it.
  using FileDialogRunner = std::function<std::optional<wxString>(wxFileDialog&)>;

  StatusPage(wxWindow* pageHost, ScreenContext& context);
  ~StatusPage() override;
  StatusPage(const StatusPage&) = delete;
  StatusPage& operator=(const StatusPage&) = delete;

  wxWindow* Panel() override;
  // EVT_WK_LAST_CHECK (program list, and the date of the check),
  // EVT_WK_ADAPTER_VERSIONS, EVT_WK_DEVICE_VERSIONS, EVT_WK_INSTALL_FILES_STATUS.
  std::vector<voltrane::NotificationType> HandledNotifications() const override;
  void OnNotification(const voltrane::Notification& notification) override;

  // The full path chosen in the device's / the adapter's file dialog, ""
  // before a file was chosen.
  wxString DeviceFirmwarePath() const;
  wxString AdapterFirmwarePath() const;
  // The entries the three version pickers offer (the empty entry while a
  // list is empty).
  voltrane::UpdateEntry DeviceUpdateEntry() const;
  voltrane::UpdateEntry AdapterUpdateEntry() const;
  voltrane::UpdateEntry VltUpdateEntry() const;

  // The version pickers with a mode word (see VersionPicker) and a list.
  // The adapter's and the device's raise EVT_MS_ADAPTER_VERSION /
  // EVT_MS_DEVICE_VERSION when their offered entry is to reach the worker.
  void UpdateAdapterVersionPicker(int flags, const std::vector<voltrane::UpdateEntry>& entries);
  void UpdateDeviceVersionPicker(int flags, const std::vector<voltrane::UpdateEntry>& entries);
  void UpdateVltVersionPicker(int flags, const std::vector<voltrane::UpdateEntry>& entries);
  // The downloaded installer is gone or no longer the listed one: the
  // program column offers the download again instead of the install.
  void InstallerUnavailable();

  // The program column's last-check date and total running time.
  void SetLastCheck(const wxString& date);
  void SetRunTime(long seconds);
  // The same, already formatted (the frame's counter gives the text).
  void SetRunTimeText(const wxString& text);

  // For tests: replaces how the file dialogs are shown.
  void SetFileDialogRunner(FileDialogRunner runner) { m_runFileDialog = std::move(runner); }

 private:
  void BuildProgramColumn();
  void BuildAdapterColumn();
  void BuildDeviceColumn();
  // The adapter's or the device's column from its layout; `dialog` gets
  // the column's file dialog.
  std::unique_ptr<UpdateColumn> BuildFirmwareColumn(const FirmwareColumn& layout, wxFileDialog*& dialog);
  void BindHandlers();
  MyTransparentStaticText* AddText(const wxString& label, int x, int y, const wxColour& colour);
  const wxBitmap* Picture(const char* file);
  const ImageSet* Set(const char* name);

  void OnVltDownload();
  void OnColumnDownload(UpdateColumn& column, wxEventType download, wxEventType abort, const wxString& question);
  void OnManualUpdate(wxFileDialog& dialog, wxString& chosen, wxEventType event);

  ScreenContext& m_context;
  ImagePanel* m_page = nullptr;
  std::vector<std::unique_ptr<wxBitmap>> m_pictures;
  std::vector<std::unique_ptr<ImageSet>> m_sets;

  MyTransparentStaticText* m_vltLastCheckText = nullptr;
  PaintedText* m_vltRunTimeText = nullptr;
  wxFileDialog* m_fileDialogPadrix = nullptr;
  wxFileDialog* m_fileDialogDevice = nullptr;
  wxString m_padrixPath;
  wxString m_devicePath;
  FileDialogRunner m_runFileDialog;

  std::unique_ptr<UpdateColumn> m_vlt;
  std::unique_ptr<UpdateColumn> m_padrix;
  std::unique_ptr<UpdateColumn> m_device;
};
