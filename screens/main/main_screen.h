// The whole content of the main window, 1200 x 728: the top bar (window
// buttons, the five page tabs, options, information and account), the page
// host with one of five pages shown, and the bottom bar (status line,
// firmware button, device and adapter pictures).
//
// The screen is a view. A user action that needs the frame, the worker or
// the network ends as one EVT_MS_ event that climbs to the main frame; the
// worker's answers come back as notifications that the frame applies here
// on the interface thread, through the table of controls (Targets()) or
// through Deliver() for the pages' own records.
//
// Interface thread only. Created once by the main frame; the pictures it
// loads live as long as it, the controls only borrow them.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>

#include "screens/main/base_main_screen.h"
#include "screens/main/device_identity.h"
#include "screens/main/request_source.h"
#include "screens/main/screen_context.h"
#include "screens/main/ui_target_registry.h"
#include "worker/notification.h"

class BtmpButton;
class DialogError;
class DialogMessage;
class DialogYesNo;
class ImagePanel;
class ImageSet;
class MyTransparentStaticText;
class ScreenPage;
class StatusPage;
class SettingsPage;
class SensorsPage;
class StatisticsPage;
class DtcPage;
class UpdateFrame;
class OptionsFrame;
class AboutFrame;
class AccountFrame;
class DialogLicense;
class DialogPrivacy;
class ToggleBtmpButton;
class wxMouseCaptureLostEvent;
class wxPanel;

namespace voltrane {
class ConfigStore;
class LanguageResources;
}  // namespace voltrane

class MainScreen : public BaseMainScreen, public ScreenContext, public RequestSource {
 public:
  enum Page { kStatus, kSettings, kSensors, kStatistics, kDtc, kPageCount };

  MainScreen(wxWindow* parent, voltrane::LanguageResources* languageResources, voltrane::ConfigStore* configStore,
             wxWindowID id, const wxPoint& pos, const wxSize& size, long style);
  ~MainScreen() override;

  // The identity of what hangs on the adapter, from the device-info record:
  // locks the tabs for a Korvaline, picks the sensors sub-page, the firmware
  // button's pictures, the upgrade button and the status line's warnings.
  void ApplyDeviceState(std::string device, std::string deviceType, std::string deviceFirmwareType,
                        std::string deviceFirmwareState, double deviceVersionNumber,
                        std::int32_t deviceBetaVersionNumber, bool regionalLockState);

  // Report questions 0..2: 1 YES chosen, 0 NO chosen, -1 neither (or out of range).
  int GetQuestion1Answer() const { return GetReportAnswer(0); }
  int GetReportAnswer(int question) const;

  // The controls and prepared pictures the worker names.
  UiTargetRegistry& Targets() { return m_targets; }
  // The notification types the pages apply, and their delivery.
  std::vector<voltrane::NotificationType> PageNotifications() const;
  void Deliver(const voltrane::Notification& notification);

  StatusPage* Status() const { return m_statusPage; }
  SettingsPage* Settings() const { return m_settingsPage; }
  SensorsPage* Sensors() const { return m_sensorsPage; }
  StatisticsPage* Statistics() const { return m_statisticsPage; }
  DtcPage* Dtc() const { return m_dtcPage; }
  UpdateFrame* UpdateOffer() const { return m_updateFrame; }
  OptionsFrame* Options() const { return m_optionsFrame; }
  AboutFrame* About() const { return m_aboutFrame; }
  AccountFrame* Account() const { return m_accountFrame; }
  DialogLicense* License() const { return m_dialogLicense; }
  DialogPrivacy* Privacy() const { return m_dialogPrivacy; }
  DialogError* ErrorDialog() const { return m_dialogError; }
  DialogYesNo* YesNoDialog() const { return m_dialogYesNo; }
  DialogMessage* MessageDialog() const { return m_dialogMessage; }
  ScreenPage* PageObject(Page page) const { return m_pages[page].get(); }
  wxWindow* PageWindow(Page page) const;
  ToggleBtmpButton* Tab(Page page) const { return m_tabs[page]; }
  BtmpButton* FirmwareButton() const { return m_btnMainDeviceFirmware; }
  wxWindow* StatusLine() const;
  bool IsDragging() const { return m_dragging; }
  // Whether the sensors page is the one shown (the worker polls the sensors
  // fast only then); every change raises EVT_MS_SENSORS_PAGE.
  bool SensorsPageShown() const { return m_sensorsPageShown; }

  // ScreenContext
  const voltrane::LanguageResources& Resources() const override { return *m_languageResources; }
  voltrane::ConfigStore& Config() override { return *m_configStore; }
  long ScreenStyle() const override { return m_style; }
  wxWindow& ScreenWindow() override { return *this; }
  void Raise(wxEventType type, const wxString& text = wxString(), int number = 0) override;
  bool Ask(const wxString& title, const wxString& message) override;
  void ShowMessage(const wxString& title, const wxString& message) override;
  void SetStatus(const wxString& text, const wxColour& colour) override;
  wxString StatusText() const override;
  const DeviceIdentity& Identity() const override { return m_identity; }
  void RegisterTarget(voltrane::UiTarget target, wxWindow* window) override;
  void RegisterPicture(voltrane::UiPicture picture, const wxBitmap* bitmap) override;

  // RequestSource
  int GetSettingValue(int index) const override;
  wxString DeviceFirmwarePath() const override;
  wxString AdapterFirmwarePath() const override;
  voltrane::UpdateEntry DeviceUpdateEntry() const override;
  voltrane::UpdateEntry AdapterUpdateEntry() const override;
  voltrane::UpdateEntry VltUpdateEntry() const override;
  int GetSelectedCounter() const override;
  voltrane::ReportRequest ReportForm(bool send) const override;
  void SetStatusText(const wxString& text) override;

 private:
  void BuildBars();
  void BuildPages();
  void CreateSecondaryWindows();
  void BindHandlers();
  wxBitmap LoadPicture(const char* file) const;

  void ShowPage(Page page);
  void OnTab(Page page);
  void OnFirmwareButton();
  // Centres a secondary window and shows it above the main window.
  static void Present(wxWindow& window);
  void OnLeftDown(wxMouseEvent& event);
  void OnMouseMotion(wxMouseEvent& event);
  void OnLeftUp(wxMouseEvent& event);
  void OnCaptureLost(wxMouseCaptureLostEvent& event);
  void OnEraseBackground(wxEraseEvent& event);

  voltrane::LanguageResources* m_languageResources;
  voltrane::ConfigStore* m_configStore;
  long m_style;
  UiTargetRegistry m_targets;

  bool m_dragging = false;
  // The screen opens on the status page.
  bool m_sensorsPageShown = false;
  std::int32_t m_dragOffsetX = 0;
  std::int32_t m_dragOffsetY = 0;
  DeviceIdentity m_identity;

  // Pictures and picture sets, owned for the screen's life.
  std::vector<std::unique_ptr<ImageSet>> m_imageSets;
  wxBitmap m_bmpDeviceNone, m_bmpDeviceReconnecting, m_bmpDeviceUnitV2, m_bmpDeviceUnitV3, m_bmpDeviceKorvaline,
      m_bmpDeviceUnknown, m_bmpUsbOff, m_bmpUsbSearch, m_bmpUsbOn;
  const ImageSet* m_imgFirmNone = nullptr;
  const ImageSet* m_imgFirmBasic = nullptr;
  const ImageSet* m_imgFirmAdv = nullptr;
  const ImageSet* m_imgFirmExp = nullptr;

  ToggleBtmpButton* m_bitmapButtonExit = nullptr;
  ToggleBtmpButton* m_bitmapButtonMinimize = nullptr;
  std::array<ToggleBtmpButton*, kPageCount> m_tabs{};
  BtmpButton* m_bitmapButtonMainOptions = nullptr;
  BtmpButton* m_bitmapButtonMainInfo = nullptr;
  BtmpButton* m_bitmapButtonMainAccount = nullptr;
  MyTransparentStaticText* m_statusText = nullptr;
  ImagePanel* m_devicePicture = nullptr;
  ImagePanel* m_usbPicture = nullptr;
  BtmpButton* m_btnMainDeviceFirmware = nullptr;
  wxPanel* m_pageHost = nullptr;
  std::array<std::unique_ptr<ScreenPage>, kPageCount> m_pages;
  // For each notification type, the pages that apply it, in page order
  // (built once the pages exist).
  std::array<std::vector<ScreenPage*>, voltrane::kNotificationTypes + 1> m_routes;
  StatusPage* m_statusPage = nullptr;
  SettingsPage* m_settingsPage = nullptr;
  SensorsPage* m_sensorsPage = nullptr;
  StatisticsPage* m_statisticsPage = nullptr;
  DtcPage* m_dtcPage = nullptr;

  DialogError* m_dialogError = nullptr;
  DialogYesNo* m_dialogYesNo = nullptr;
  DialogMessage* m_dialogMessage = nullptr;
  UpdateFrame* m_updateFrame = nullptr;
  OptionsFrame* m_optionsFrame = nullptr;
  DialogLicense* m_dialogLicense = nullptr;
  DialogPrivacy* m_dialogPrivacy = nullptr;
  AboutFrame* m_aboutFrame = nullptr;
  AccountFrame* m_accountFrame = nullptr;

  wxDECLARE_EVENT_TABLE();
};
