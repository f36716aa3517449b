/*
 * Builds the status page and connects it to the rest of the program. Three columns serve the
 * program itself, the adapter and the device; the last two come from one builder fed with a layout
 * table. Panels, bars and texts are registered with the screen context under target names, while
 * each column's version text, download button and arrows go to an UpdateColumn. Arrow clicks and
 * version lists both pass through that object. Requests leave as events without data, so the
 * chosen path and entry are read through the getters.
 */
#include "screens/status/status_page.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/statbmp.h>

#include "controls/btmp_button.h"
#include "controls/colours.h"
#include "controls/image_panel.h"
#include "controls/image_set.h"
#include "controls/my_transparent_static_text.h"
#include "controls/painted_text.h"
#include "controls/picture_file.h"
#include "controls/progress_bar.h"
#include "core/app_constants.h"
#include "core/config_store.h"
#include "core/language_resources.h"
#include "core/text_helpers.h"
#include "screens/main/main_screen_events.h"
#include "screens/main/screen_context.h"
#include "screens/status/update_column.h"

using voltrane::DownloadState;
using voltrane::NotificationType;
using voltrane::PickerKind;
using voltrane::UiPicture;
using voltrane::UiTarget;
using voltrane::UpdateEntry;

namespace {

// Picture() and Set() add this folder themselves; the progress bar files go straight to
// ResourcePath and spell it out.
constexpr char kFolder[] = "p_status";
constexpr int kConfigLastCheck = 9;
constexpr int kConfigRunTime = 10;
constexpr long kButtonStyle = wxBORDER_NONE;

// The named controls' identifiers, allocated once for the program's run.
struct Ids {
  wxWindowID vltLogo = wxWindow::NewControlId();
  wxWindowID vltLabel = wxWindow::NewControlId();
  wxWindowID vltCheck = wxWindow::NewControlId();
  wxWindowID vltDownload = wxWindow::NewControlId();
  wxWindowID vltLeft = wxWindow::NewControlId();
  wxWindowID vltRight = wxWindow::NewControlId();
  wxWindowID padrixCheck = wxWindow::NewControlId();
  wxWindowID padrixDownload = wxWindow::NewControlId();
  wxWindowID padrixManual = wxWindow::NewControlId();
  wxWindowID padrixLeft = wxWindow::NewControlId();
  wxWindowID padrixRight = wxWindow::NewControlId();
  wxWindowID deviceCheck = wxWindow::NewControlId();
  wxWindowID deviceDownload = wxWindow::NewControlId();
  wxWindowID deviceLeft = wxWindow::NewControlId();
  wxWindowID deviceRight = wxWindow::NewControlId();
  wxWindowID deviceManual = wxWindow::NewControlId();
};
// Filled at the first call; later calls return the same numbers. Creating the buttons and binding
// their handlers depend on that: a second allocation would leave buttons whose clicks match no
// handler.
const Ids& Id() {
  static const Ids ids;
  return ids;
}

// A row of label and value: the label's and the value's text, and the
// worker's names for them (None: the worker never writes it).
struct Row {
  wxString label;
  wxString value;
  int y;
  UiTarget labelTarget;
  UiTarget valueTarget;
};

// A picture panel that shows one of two prepared pictures.
struct SwitchedPicture {
  const char* onFile;
  const char* offFile;
  UiPicture on;
  UiPicture off;
  UiTarget target;
  wxPoint pos;
  wxSize size;
};

// One button of a firmware column. `pictures` is null for the download button, which takes the
// layout's installSet instead; `active` and `shown` give the state at creation.
struct ButtonRow {
  wxWindowID id;
  const char* name;
  const char* pictures;
  wxPoint pos;
  wxSize size;
  bool active;
  bool shown;
  UiTarget target;
};

const char kQuestionAbortAdapter[] = "Do you want to abort update?";
const char kQuestionAbortDevice[] =
    "Do you want to abort the update?\nThe device will not function properly\nuntil the update is complete.";
const char kQuestionManual[] = "Do you want update using the\nselected file?";

// Any letter case: GTK matches its patterns case-sensitively.
const char kFirmwareWildcard[] = "Bin files (*.bin)|*.[bB][iI][nN]";

// Any ending other than OK gives an empty result, so the caller can tell a cancel from a path. The
// page calls this through m_runFileDialog, not directly.
std::optional<wxString> RunModal(wxFileDialog& dialog) {
  if (dialog.ShowModal() != wxID_OK) return std::nullopt;
  return dialog.GetPath();
}

}  // namespace

// The background panel must exist first, as the columns' controls are created as its children.
StatusPage::StatusPage(wxWindow* pageHost, ScreenContext& context)
    : m_context(context), m_runFileDialog(RunModal) {
  // A missing picture shows nothing and says nothing.
  wxLogNull quiet;
  m_page = new ImagePanel(pageHost, wxID_ANY, Picture("s1_bg.png"), wxPoint(0, 0), wxSize(1200, 554),
                          context.ScreenStyle());
  BuildProgramColumn();
  BuildAdapterColumn();
  BuildDeviceColumn();
  BindHandlers();
}

// Defaulted here, where UpdateColumn and ImageSet are complete types: destroying a unique_ptr to
// them needs that.
StatusPage::~StatusPage() = default;

wxWindow* StatusPage::Panel() { return m_page; }

// Loads the file at each call and keeps the bitmap in m_pictures. What is stored there is a
// pointer to the bitmap, so the address handed out stays valid as the container grows. "s1_bg.png"
// is read from p_status/s1_bg.png; asking twice for one name gives two bitmaps.
const wxBitmap* StatusPage::Picture(const char* file) {
  m_pictures.push_back(std::make_unique<wxBitmap>(LoadPicture(m_context.Resources(), std::string(kFolder) + "/" + file)));
  return m_pictures.back().get();
}

// Owned like the bitmaps of Picture(): buttons and columns get a bare pointer into m_sets. A
// shared name such as button_left is loaded once for each column.
const ImageSet* StatusPage::Set(const char* name) {
  m_sets.push_back(std::make_unique<ImageSet>(&m_context.Resources(), kFolder, name));
  return m_sets.back().get();
}

// The text belongs to m_page, since wxWidgets parents delete their child windows; a caller may
// keep the pointer but must not delete it.
MyTransparentStaticText* StatusPage::AddText(const wxString& label, int x, int y, const wxColour& colour) {
  return new MyTransparentStaticText(m_page, wxWindow::NewControlId(), label, colour, wxPoint(x, y),
                                     wxDefaultSize, 0, "staticText");
}

// Builds the program's own column without a layout table. It has five rows instead of four, its
// values are white from the start, and its download button knows a third state, Install.
void StatusPage::BuildProgramColumn() {
  const voltrane::LanguageResources& texts = m_context.Resources();
  voltrane::ConfigStore& config = m_context.Config();

  new wxStaticBitmap(m_page, Id().vltLogo, *Picture("sch_vlt_on.png"), wxPoint(109, 59), wxSize(192, 130),
                     wxBORDER_NONE, "ID_STATICBITMAP_VLT_LOGO");
  new wxStaticBitmap(m_page, Id().vltLabel, *Picture("s1_vlt_section_n.png"), wxPoint(29, 227),
                     wxSize(353, 22), wxBORDER_NONE, "ID_STATICBITMAP_VLT_LABEL");

  const wxColour yellow = ToColour(voltrane::ColourYellow);
  const wxColour white = ToColour(voltrane::ColourWhite);
  const long runTime = voltrane::StoredRunTimeSeconds(config.GetConfigValue(kConfigRunTime));
  const Row rows[] = {
      {texts.GetText(0), "Running", 277, UiTarget::None, UiTarget::None},
      {"Software version:", wxString::FromUTF8(voltrane::AppVersion), 307, UiTarget::None, UiTarget::None},
      {texts.GetText(5), texts.GetText(17), 337, UiTarget::None, UiTarget::None},
      {"Last update check:", config.GetConfigValue(kConfigLastCheck), 367, UiTarget::None, UiTarget::None},
      {"Total running time:", "", 397, UiTarget::None, UiTarget::None},
  };
  MyTransparentStaticText* values[5] = {};
  for (int i = 0; i < 5; ++i) {
    AddText(rows[i].label, 50, rows[i].y, yellow);
    values[i] = AddText(rows[i].value, 220, rows[i].y, white);
  }
  m_vltLastCheckText = values[3];
  // The running time changes every second: drawn by the program, so a new
  // value repaints its own small window instead of a label's layout.
  const wxPoint runTimeAt = values[4]->GetPosition();
  // The label made in the loop serves as a ruler: its position and best height place the painted
  // text. Both must be read before Destroy(), after which the pointer may not be used. The label
  // was empty, so the width is a fixed 160 pixels.
  const int height = values[4]->GetBestSize().GetHeight();
  values[4]->Destroy();
  m_vltRunTimeText = new PaintedText(m_page, wxWindow::NewControlId(), wxString(), white, runTimeAt,
                                     wxSize(160, height));
  // Needs m_vltRunTimeText, so it cannot move above the line that creates it.
  SetRunTime(runTime);

  const wxString bar[3] = {
      wxString::FromUTF8(texts.ResourcePath(0, "p_status/vlt_bar_off_v2.png")),
      wxString::FromUTF8(texts.ResourcePath(0, "p_status/vlt_bar_n.png")),
      wxString::FromUTF8(texts.ResourcePath(0, "p_status/vlt_bar_a.png")),
  };
  m_context.RegisterTarget(UiTarget::VltProgressBar,
                           new ProgressBar(m_page, wxID_ANY, bar, wxPoint(45, 447), wxSize(320, 16),
                                           m_context.ScreenStyle()));

  auto* check = new BtmpButton(m_page, Id().vltCheck, Set("s1_vlt_btn_upd"), true, wxPoint(45, 479),
                               wxSize(152, 30), kButtonStyle, wxDefaultValidator, "ID_BTN_VLT_CHECK_UPDATES");
  m_context.RegisterTarget(UiTarget::BtnVltCheckUpdates, check);

  // One picture set for each state of the download button. The map below holds bare pointers, so
  // the sets must stay in m_sets as long as the column uses them.
  const ImageSet* download = Set("s1_vlt_btn_dnl");
  const ImageSet* install = Set("install");
  const ImageSet* abort = Set("s1_usb_btn_abort");
  UpdateColumn::Controls controls;
  controls.valueText = values[2];
  controls.download = new BtmpButton(m_page, Id().vltDownload, download, false, wxPoint(213, 479),
                                     wxSize(152, 30), kButtonStyle, wxDefaultValidator, "ID_BTN_VLT_DOWNLOAD");
  const ImageSet* left = Set("button_left");
  const ImageSet* right = Set("button_right");
  controls.left = new BtmpButton(m_page, Id().vltLeft, left, false, wxPoint(318, 341), wxSize(20, 12),
                                 kButtonStyle, wxDefaultValidator, "ID_BTN_VLT_SELECT_VERSION_LEFT");
  controls.right = new BtmpButton(m_page, Id().vltRight, right, false, wxPoint(345, 341), wxSize(20, 12),
                                  kButtonStyle, wxDefaultValidator, "ID_BTN_VLT_SELECT_VERSION_RIGHT");
  controls.left->Hide();
  controls.right->Hide();
  m_vlt = std::make_unique<UpdateColumn>(
      PickerKind::Program, controls,
      std::map<DownloadState, const ImageSet*>{
          {DownloadState::Download, download}, {DownloadState::Abort, abort}, {DownloadState::Install, install}});
}

// The adapter's and the device's columns: the same controls at their own
// places, pictures and names.
struct StatusPage::FirmwareColumn {
  PickerKind kind;
  SwitchedPicture pictures[4];
  int labelX;
  int valueX;
  UiTarget rows[4][2];  // label and value of status, version, available version, serial number
  const char* bar[3];
  wxPoint barPos;
  UiTarget barTarget;
  // Serves the Download state of the download button, not Install, for which these columns have no
  // picture.
  const char* installSet;
  const char* abortSet;
  ButtonRow check;
  ButtonRow manual;
  ButtonRow download;
  ButtonRow left;
  ButtonRow right;
  const char* dialogName;
};

namespace {

// The values are matched to FirmwareColumn's fields by position alone, so a new or moved field
// means the same change here and in DeviceColumn. Built at the first call and shared by reference
// for the rest of the run.
const StatusPage::FirmwareColumn& AdapterColumn() {
  static const StatusPage::FirmwareColumn column{
      PickerKind::Adapter,
      {{"s1_usb_section_n.png", "s1_usb_section_off.png", UiPicture::PadrixSectionOn, UiPicture::PadrixSectionOff,
        UiTarget::PadrixSectionPicture, {424, 227}, {353, 22}},
       {"sch_usb_on.png", "sch_usb_off.png", UiPicture::PadrixSchemeOn, UiPicture::PadrixSchemeOff,
        UiTarget::PadrixSchemePicture, {504, 59}, {192, 130}},
       {"s1_padrix_on.png", "s1_padrix_off.png", UiPicture::PadrixOn, UiPicture::PadrixOff, UiTarget::PadrixPicture,
        {387, 368}, {32, 33}},
       {"sch_lnk1_on.png", "sch_lnk1_off.png", UiPicture::Link1On, UiPicture::Link1Off, UiTarget::Link1Picture,
        {375, 109}, {56, 29}}},
      445,
      614,
      {{UiTarget::PadrixStatusLabel, UiTarget::PadrixStatusText},
       {UiTarget::PadrixVersionLabel, UiTarget::PadrixVersionText},
       {UiTarget::PadrixUpdateVersionLabel, UiTarget::PadrixUpdateVersionText},
       {UiTarget::PadrixSerialLabel, UiTarget::PadrixSerialText}},
      {"p_status/s1_usb_progbar_off_v2.png", "p_status/s1_usb_progbar_n.png", "p_status/s1_usb_progbar_full.png"},
      {440, 447},
      UiTarget::PadrixProgressBar,
      "s1_usb_btn_inst",
      "s1_usb_btn_abort",
      {Id().padrixCheck, "ID_BTN_PADRIX_CHECK_UPDATES", "s1_usb_btn_upd", {440, 479}, {152, 30}, false, true,
       UiTarget::BtnPadrixCheckUpdates},
      {Id().padrixManual, "ID_BTN_PADRIX_MANUAL_UPDATE", "s1_usb_btn_manupdt", {503, 401}, {194, 30}, false, true,
       UiTarget::BtnPadrixManualUpdate},
      {Id().padrixDownload, "ID_BTN_PADRIX_DOWNLOAD", nullptr, {608, 479}, {152, 30}, false, true, UiTarget::None},
      {Id().padrixLeft, "ID_BTN_PADRIX_SELECT_VERSION_LEFT", "button_left", {713, 341}, {20, 12}, false, false,
       UiTarget::None},
      {Id().padrixRight, "ID_BTN_PADRIX_SELECT_VERSION_RIGHT", "button_right", {740, 341}, {20, 12}, false, false,
       UiTarget::None},
      "FileDialogPadrix"};
  return column;
}

// Most of this column lies 395 pixels to the right of the adapter's: the bar goes from 440 to 835,
// the labels from 445 to 840. The value texts are 396 apart (614 to 1010) and the arrows 394 (713
// to 1107), so one common offset would not give the same picture.
const StatusPage::FirmwareColumn& DeviceColumn() {
  static const StatusPage::FirmwareColumn column{
      PickerKind::Device,
      {{"s1_dev_section_n.png", "s1_dev_section_off.png", UiPicture::DeviceSectionOn, UiPicture::DeviceSectionOff,
        UiTarget::DeviceSectionPicture, {819, 227}, {353, 22}},
       {"sch_vant2_on.png", "sch_vant2_off.png", UiPicture::SchemeUnitOn, UiPicture::SchemeUnitOff,
        UiTarget::DeviceSchemePicture, {855, 44}, {280, 154}},
       {"s1_dev_link_on.png", "s1_dev_link_off.png", UiPicture::DeviceLinkOn, UiPicture::DeviceLinkOff,
        UiTarget::DeviceLinkPicture, {781, 368}, {32, 33}},
       {"sch_lnk2_on.png", "sch_lnk2_off.png", UiPicture::Link2On, UiPicture::Link2Off, UiTarget::Link2Picture,
        {770, 109}, {56, 29}}},
      840,
      1010,
      {{UiTarget::DeviceStatusLabel, UiTarget::DeviceStatusText},
       {UiTarget::DeviceVersionLabel, UiTarget::DeviceVersionText},
       {UiTarget::DeviceUpdateVersionLabel, UiTarget::DeviceUpdateVersionText},
       {UiTarget::DeviceSerialLabel, UiTarget::DeviceSerialText}},
      {"p_status/s1_dev_progbar_off_v2.png", "p_status/s1_dev_progbar_n.png", "p_status/s1_dev_progbar_full.png"},
      {835, 447},
      UiTarget::DeviceProgressBar,
      "s1_dev_btn_inst",
      "s1_dev_btn_abort",
      {Id().deviceCheck, "ID_BTN_DEVICE_CHECK_UPDATES", "s1_dev_btn_upd", {835, 479}, {152, 30}, false, true,
       UiTarget::BtnDeviceCheckUpdates},
      {Id().deviceManual, "ID_BTN_DEVICE_MANUAL_UPDATE", "s1_dev_btn_manupdt", {898, 401}, {194, 30}, false, true,
       UiTarget::BtnDeviceManualUpdate},
      {Id().deviceDownload, "ID_BTN_DEVICE_DOWNLOAD", nullptr, {1003, 479}, {152, 30}, false, true, UiTarget::None},
      {Id().deviceLeft, "ID_BTN_DEVICE_SELECT_VERSION_LEFT", "button_left", {1107, 341}, {20, 12}, false, false,
       UiTarget::None},
      {Id().deviceRight, "ID_BTN_DEVICE_SELECT_VERSION_RIGHT", "button_right", {1134, 341}, {20, 12}, false, false,
       UiTarget::None},
      "FileDialogDevice"};
  return column;
}

}  // namespace

void StatusPage::BuildAdapterColumn() {
  m_padrix = BuildFirmwareColumn(AdapterColumn(), m_fileDialogPadrix);
}

void StatusPage::BuildDeviceColumn() {
  m_device = BuildFirmwareColumn(DeviceColumn(), m_fileDialogDevice);
  // The scheme of what is connected, shown in the column's scheme panel.
  m_context.RegisterPicture(UiPicture::SchemeDeviceV2, Picture("sch_dev_v2_n.png"));
  m_context.RegisterPicture(UiPicture::SchemeDeviceV3, Picture("sch_dev_v3_n.png"));
  m_context.RegisterPicture(UiPicture::SchemeKorvaline, Picture("sch_krv_n.png"));
}

// Creates one column from its layout and returns the object that runs its version picker. The file
// dialog is handed back through `dialog`, where OnManualUpdate finds it at a click. Panels, labels
// and bar get no member on the page; they are reached through their targets.
std::unique_ptr<UpdateColumn> StatusPage::BuildFirmwareColumn(const FirmwareColumn& layout, wxFileDialog*& dialog) {
  const voltrane::LanguageResources& texts = m_context.Resources();
  for (const SwitchedPicture& p : layout.pictures) {
    // Both pictures are loaded and registered at once, so a later switch can go by name. The panel
    // starts with the off one, in keeping with the grey texts below.
    const wxBitmap* on = Picture(p.onFile);
    const wxBitmap* off = Picture(p.offFile);
    m_context.RegisterPicture(p.on, on);
    m_context.RegisterPicture(p.off, off);
    m_context.RegisterTarget(p.target, new ImagePanel(m_page, wxID_ANY, off, p.pos, p.size, m_context.ScreenStyle()));
  }

  // Status, firmware version, available version, serial number.
  const wxColour grey = ToColour(voltrane::ColourGrey);
  // Text numbers, paired by row: row 2 takes text 5 as its label and text 17 as its value, the
  // same pair as the third row of the program column.
  const int labelLines[4] = {0, 3, 5, 6};
  const int valueLines[4] = {2, 4, 17, 4};
  MyTransparentStaticText* updateText = nullptr;
  for (int row = 0; row < 4; ++row) {
    // Gives 277, 307, 337 and 367, level with the first four rows of the program column.
    const int y = 277 + 30 * row;
    m_context.RegisterTarget(layout.rows[row][0], AddText(texts.GetText(labelLines[row]), layout.labelX, y, grey));
    MyTransparentStaticText* value = AddText(texts.GetText(valueLines[row]), layout.valueX, y, grey);
    m_context.RegisterTarget(layout.rows[row][1], value);
    if (row == 2) updateText = value;
  }

  wxString bar[3];
  for (int i = 0; i < 3; ++i) bar[i] = wxString::FromUTF8(texts.ResourcePath(0, layout.bar[i]));
  m_context.RegisterTarget(layout.barTarget, new ProgressBar(m_page, wxID_ANY, bar, layout.barPos, wxSize(320, 16),
                                                             m_context.ScreenStyle()));

  const auto button = [this](const ButtonRow& b, const ImageSet* pictures) {
    auto* created = new BtmpButton(m_page, b.id, pictures, b.active, b.pos, b.size, kButtonStyle,
                                   wxDefaultValidator, b.name);
    if (!b.shown) created->Hide();
    m_context.RegisterTarget(b.target, created);
    return created;
  };
  const ImageSet* install = Set(layout.installSet);
  const ImageSet* abort = Set(layout.abortSet);
  // The returned pointer is dropped here and for the manual button: their clicks arrive by
  // identifier, and others reach them by target.
  button(layout.check, Set(layout.check.pictures));
  UpdateColumn::Controls controls;
  controls.valueText = updateText;
  controls.download = button(layout.download, install);
  controls.left = button(layout.left, Set(layout.left.pictures));
  controls.right = button(layout.right, Set(layout.right.pictures));
  button(layout.manual, Set(layout.manual.pictures));

  // Created once and shown again for each manual update, so it must not be destroyed after use.
  // Its parent is the screen window, not m_page.
  dialog = new wxFileDialog(&m_context.ScreenWindow(), _("Select file"), "", "", wxGetTranslation(kFirmwareWildcard),
                            wxFD_OPEN, wxDefaultPosition, wxDefaultSize, layout.dialogName);
  // The toolkit's file dialog does not take the name from its constructor.
  dialog->SetName(layout.dialogName);
  // No picture is given for Install; OnColumnDownload has no action for that state either.
  return std::make_unique<UpdateColumn>(
      layout.kind, controls,
      std::map<DownloadState, const ImageSet*>{{DownloadState::Download, install}, {DownloadState::Abort, abort}});
}

// Button clicks are command events, which wxWidgets passes up from a button to its parents, so a
// Bind on the page panel with the button's identifier catches them. The columns are looked up when
// a click comes, not when the handler is bound.
void StatusPage::BindHandlers() {
  auto on = [this](wxWindowID id, std::function<void()> handler) {
    m_page->Bind(wxEVT_BUTTON, [handler = std::move(handler)](wxCommandEvent&) { handler(); }, id);
  };
  on(Id().vltCheck, [this] { m_context.Raise(EVT_MS_VLT_CHECK_UPDATES); });
  on(Id().padrixCheck, [this] { m_context.Raise(EVT_MS_ADAPTER_CHECK_UPDATES); });
  on(Id().deviceCheck, [this] { m_context.Raise(EVT_MS_DEVICE_CHECK_UPDATES); });
  on(Id().vltDownload, [this] { OnVltDownload(); });
  on(Id().padrixDownload, [this] {
    OnColumnDownload(*m_padrix, EVT_MS_ADAPTER_DOWNLOAD, EVT_MS_ADAPTER_ABORT_UPDATE, kQuestionAbortAdapter);
  });
  on(Id().deviceDownload, [this] {
    OnColumnDownload(*m_device, EVT_MS_DEVICE_DOWNLOAD, EVT_MS_DEVICE_ABORT_UPDATE, kQuestionAbortDevice);
  });
  // The path member goes in by reference, so that OnManualUpdate leaves the choice where
  // AdapterFirmwarePath() reads it.
  on(Id().padrixManual,
     [this] { OnManualUpdate(*m_fileDialogPadrix, m_padrixPath, EVT_MS_ADAPTER_MANUAL_UPDATE); });
  on(Id().deviceManual,
     [this] { OnManualUpdate(*m_fileDialogDevice, m_devicePath, EVT_MS_DEVICE_MANUAL_UPDATE); });
  // An arrow click takes the same way as a version list from the worker, with an empty list and a
  // bit that tells left (0x002) from right (0x004).
  on(Id().vltLeft, [this] { UpdateVltVersionPicker(0x002, {}); });
  on(Id().vltRight, [this] { UpdateVltVersionPicker(0x004, {}); });
  on(Id().padrixLeft, [this] { UpdateAdapterVersionPicker(0x002, {}); });
  on(Id().padrixRight, [this] { UpdateAdapterVersionPicker(0x004, {}); });
  on(Id().deviceLeft, [this] { UpdateDeviceVersionPicker(0x002, {}); });
  on(Id().deviceRight, [this] { UpdateDeviceVersionPicker(0x004, {}); });
}

// One button does three jobs, chosen by the column's state at the click. An abort goes out without
// a question here, while the firmware columns ask first.
void StatusPage::OnVltDownload() {
  switch (m_vlt->State()) {
    case DownloadState::Download: m_context.Raise(EVT_MS_VLT_DOWNLOAD); break;
    case DownloadState::Abort: m_context.Raise(EVT_MS_VLT_DOWNLOAD_ABORT); break;
    case DownloadState::Install: m_context.Raise(EVT_MS_VLT_INSTALL); break;
  }
}

// Shared by adapter and device, which differ in their events and their question. A refused
// question raises nothing and leaves the column as it was.
void StatusPage::OnColumnDownload(UpdateColumn& column, wxEventType download, wxEventType abort,
                                  const wxString& question) {
  switch (column.State()) {
    case DownloadState::Download: m_context.Raise(download); break;
    case DownloadState::Abort:
      if (m_context.Ask("Abort update", question)) m_context.Raise(abort);
      break;
    case DownloadState::Install: break;
  }
}

// A cancelled dialog returns early and keeps the path chosen before.
void StatusPage::OnManualUpdate(wxFileDialog& dialog, wxString& chosen, wxEventType event) {
  const std::optional<wxString> path = m_runFileDialog(dialog);
  if (!path) return;
  // Stored before the event goes out: the event carries no path, so its handler has to find the
  // new one through the getter. An answer of No keeps the new path too, but raises nothing.
  chosen = *path;
  if (m_context.Ask("Manual Update", kQuestionManual)) m_context.Raise(event);
}

// The same four types that OnNotification acts on; the two have to be kept in step.
std::vector<NotificationType> StatusPage::HandledNotifications() const {
  return {NotificationType::EVT_WK_LAST_CHECK, NotificationType::EVT_WK_ADAPTER_VERSIONS,
          NotificationType::EVT_WK_DEVICE_VERSIONS, NotificationType::EVT_WK_INSTALL_FILES_STATUS};
}

void StatusPage::OnNotification(const voltrane::Notification& notification) {
  // Handled before the payload is read: this branch needs no list, and the null check below would
  // drop a notification without one.
  if (notification.type == NotificationType::EVT_WK_INSTALL_FILES_STATUS) {
    m_vlt->Show(m_vlt->Picker().ReapplyDownloadRule());
    return;
  }
  const auto* list = notification.As<voltrane::UpdateListEventData>();
  if (!list) return;
  switch (notification.type) {
    case NotificationType::EVT_WK_LAST_CHECK:
      UpdateVltVersionPicker(list->mode, list->entries);
      // Sets today's local date, for an empty list too. Just the label changes; this page reads
      // the stored entry but does not write it.
      SetLastCheck(wxString::FromUTF8(FormatLocalTime("%d-%b-%Y")));
      break;
    case NotificationType::EVT_WK_ADAPTER_VERSIONS: UpdateAdapterVersionPicker(list->mode, list->entries); break;
    case NotificationType::EVT_WK_DEVICE_VERSIONS: UpdateDeviceVersionPicker(list->mode, list->entries); break;
    default: break;
  }
}

// Empty until a file has been chosen, then the last choice, even if the question after it was
// answered with No.
wxString StatusPage::DeviceFirmwarePath() const { return m_devicePath; }
wxString StatusPage::AdapterFirmwarePath() const { return m_padrixPath; }
UpdateEntry StatusPage::DeviceUpdateEntry() const { return m_device->Entry(); }
UpdateEntry StatusPage::AdapterUpdateEntry() const { return m_padrix->Entry(); }
UpdateEntry StatusPage::VltUpdateEntry() const { return m_vlt->Entry(); }

// The event goes out only if Update() returns true. It carries no entry; the current one is read
// with AdapterUpdateEntry().
void StatusPage::UpdateAdapterVersionPicker(int flags, const std::vector<UpdateEntry>& entries) {
  if (m_padrix->Update(flags, entries)) m_context.Raise(EVT_MS_ADAPTER_VERSION);
}

void StatusPage::UpdateDeviceVersionPicker(int flags, const std::vector<UpdateEntry>& entries) {
  if (m_device->Update(flags, entries)) m_context.Raise(EVT_MS_DEVICE_VERSION);
}

// The result of Update() is dropped: no event follows a change in the program column, unlike in
// the other two.
void StatusPage::UpdateVltVersionPicker(int flags, const std::vector<UpdateEntry>& entries) {
  m_vlt->Update(flags, entries);
}

// The picker changes its records and returns what the column then has to show; OnNotification does
// the same with ReapplyDownloadRule().
void StatusPage::InstallerUnavailable() { m_vlt->Show(m_vlt->Picker().ForgetDownloadedInstallers()); }

// SetLabelText shows the text as it is, without reading an ampersand as a shortcut mark.
void StatusPage::SetLastCheck(const wxString& date) {
  m_vltLastCheckText->SetLabelText(date);
  m_vltLastCheckText->Refresh();
}

void StatusPage::SetRunTime(long seconds) {
  const long clamped = std::clamp<long>(seconds, 0, static_cast<long>(UINT32_MAX));
  SetRunTimeText(wxString::FromUTF8(SecondsToDurationString(static_cast<std::uint32_t>(clamped))));
}

// m_vltRunTimeText must exist, which holds once BuildProgramColumn has run.
void StatusPage::SetRunTimeText(const wxString& text) { m_vltRunTimeText->SetText(text); }
