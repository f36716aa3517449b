// The statistics page: the unit's 18 statistics with their label buttons
// (a click explains the statistic on the status line and highlights its
// label), the three shot counters whose values choose the counter to
// reset, and the seven reset buttons, which raise EVT_MS_RESET_* (the
// total counter and "reset all" after a question). Applies
// EVT_WK_STATISTICS_VIEW.
//
// Interface thread only. The controls belong to the page panel, a child of
// the page host; the pictures belong to this object, which the main screen
// keeps as long as the panel.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <wx/bitmap.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include "screens/diagnostics/statistics_view_rules.h"
#include "screens/main/screen_page.h"

class BtmpButton;
class ClickableStaticText;
class ImagePanel;
class ImageSet;
class MyTransparentStaticText;
class ScreenContext;
class ToggleBtmpButton;
class wxCommandEvent;

class StatisticsPage : public ScreenPage {
 public:
  StatisticsPage(wxWindow* pageHost, ScreenContext& context);
  // Destroys the page panel, when it still exists: its controls borrow
  // this object's pictures.
  ~StatisticsPage() override;

  wxWindow* Panel() override;
  std::vector<voltrane::NotificationType> HandledNotifications() const override;
  void OnNotification(const voltrane::Notification& notification) override;
  // Shows the present temperature that came while the page was hidden.
  void OnShown() override;

  // Draws the label of StatisticId `index` (1..18) chosen and the previous
  // one not chosen; 0 only removes the highlight. Other values do nothing.
  void HighlightStatistic(int index);
  // The counter chosen for a reset: 0 BB1, 1 BB2, 2 total, -1 none.
  int SelectedCounter() const;

  // Applies one statistics record (see StatisticsEventData).
  void Apply(const voltrane::StatisticsEventData& data);

  // For tests and the main screen: the label toggle and value text of
  // StatisticId 1..18 (null otherwise).
  ToggleBtmpButton* StatisticButton(int id) const;
  wxWindow* StatisticValue(int id) const;

 private:
  void Build(wxWindow* pageHost);
  void SelectCounter(int counter);
  void ShowStatistics(bool shown);
  void TraceValues() const;
  void ShowTemperature(wxString text);  // a copy: the kept text may be the argument
  void OnLabelClick(int id);
  void OnResetCounter();
  void OnResetAll();

  ScreenContext& m_context;
  wxWeakRef<wxWindow> m_panelRef;
  wxBitmap m_bmpOn, m_bmpOff, m_bmpFrameOff, m_bmpFrameOn;
  std::vector<std::unique_ptr<ImageSet>> m_imageSets;
  ImagePanel* m_page = nullptr;
  MyTransparentStaticText* m_message = nullptr;
  std::array<ToggleBtmpButton*, voltrane::kStatisticCount> m_buttons{};
  std::array<ClickableStaticText*, voltrane::kStatisticCount> m_values{};
  std::array<ImagePanel*, 3> m_counterFrames{};
  std::vector<BtmpButton*> m_resetButtons;
  int m_highlighted = 0;
  int m_selectedCounter = 0;  // 0 none, 1 BB1, 2 BB2, 3 total
  std::uint8_t m_correction = 0;
  voltrane::TemperatureMean m_temperature;
  std::optional<wxString> m_unshownTemperature;  // the last text that came while the page was hidden
};
