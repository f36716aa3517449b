// The trouble-code page: the 27 lamps of the unit's stored codes, the
// chosen code's name, short explanation, reason and remedy, the button
// that clears the codes (EVT_MS_CLEAR_DTC after a question), and the
// diagnostic report form (DiagnosticReportForm). Applies EVT_WK_DTC_VIEW.
//
// Interface thread only. The controls belong to the page panel, a child of
// the page host; the pictures belong to this object, which the main screen
// keeps as long as the panel.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/weakref.h>
#include <wx/window.h>
#include <wx/font.h>

#include "screens/diagnostics/dtc_codes.h"
#include "screens/diagnostics/diagnostic_report_form.h"
#include "screens/main/screen_page.h"

class BtmpButton;
class ImagePanel;
class ImageSet;
class MyTransparentStaticText;
class ScreenContext;
class wxRichTextCtrl;

class DtcPage : public ScreenPage {
 public:
  DtcPage(wxWindow* pageHost, ScreenContext& context);
  // Destroys the page panel, when it still exists: its controls borrow
  // this object's pictures.
  ~DtcPage() override;

  wxWindow* Panel() override;
  std::vector<voltrane::NotificationType> HandledNotifications() const override;
  void OnNotification(const voltrane::Notification& notification) override;

  // The report form's answer to question 0..2: 1 YES, 0 NO, -1 none (also
  // for a question outside 0..2).
  int ReportAnswer(int question) const;
  // What the frame posts for EVT_MS_REPORT_SEND (send) or
  // EVT_MS_REPORT_SAVE: account data from the options, the form's note and
  // answers, and for a save the path chosen in the save dialog.
  voltrane::ReportRequest ReportForm(bool send) const;
  // The stored Country index to its name, for the mailed report.
  void SetCountryName(DiagnosticReportForm::CountryName countryName);

  // Applies one trouble-code record (see DtcEventData).
  void UpdateDtcView(std::uint8_t flags, const std::array<std::uint8_t, 5>& bits);

  // What the page shows, for the main screen and tests.
  DiagnosticReportForm& Form() { return *m_form; }
  voltrane::DtcGeneration Generation() const { return m_generation; }
  int SelectedCode() const { return m_selected; }
  bool LampLit(int code) const;
  wxWindow* LampFrame(int code) const;
  wxString CodeText() const;
  wxString ShortText() const;
  wxString ReasonText() const;
  wxString RemedyText() const;

 private:
  struct Lamp {
    ImagePanel* frame = nullptr;
    std::unique_ptr<ImageSet> onImages, offImages;
    BtmpButton* button = nullptr;
    bool lit = false;
  };

  void Build(wxWindow* pageHost);
  void BuildLamps();
  void BuildExplanations();
  void OnLamp(int code);
  void Select(int code);
  void ShowTexts(int code, voltrane::DtcGeneration generation);
  void LoadBox(wxRichTextCtrl* box, const std::string& fileName);
  void OnClear();

  ScreenContext& m_context;
  wxWeakRef<wxWindow> m_panelRef;
  wxFont m_fontBoxes, m_fontTexts;
  wxBitmap m_bmpPage, m_bmpFrameNormal, m_bmpFrameSelected;
  ImagePanel* m_page = nullptr;
  std::array<Lamp, voltrane::kDtcCodeCount> m_lamps;
  std::vector<std::string> m_shortTextsV2, m_shortTextsV3;
  MyTransparentStaticText* m_codeText = nullptr;
  MyTransparentStaticText* m_shortText = nullptr;
  wxRichTextCtrl* m_reasonText = nullptr;
  wxRichTextCtrl* m_remedyText = nullptr;
  std::unique_ptr<ImageSet> m_imgClear;
  BtmpButton* m_btnClear = nullptr;
  std::unique_ptr<DiagnosticReportForm> m_form;
  voltrane::DtcGeneration m_generation = voltrane::DtcGeneration::V2;
  int m_selected = 0;
};
