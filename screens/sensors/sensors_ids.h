// The window identifiers of the sensors page's controls that carry a
// handler, allocated once from the toolkit's counter on first use.
// Interface thread only.
#pragma once

#include <array>

#include <wx/window.h>

struct SensorsIds {
  wxWindowID tabV2 = wxWindow::NewControlId();
  wxWindowID tabV3 = wxWindow::NewControlId();
  std::array<wxWindowID, 5> sensitivity = Make<5>();
  std::array<wxWindowID, 2> augMode = Make<2>();
  std::array<wxWindowID, 4> sensitivity1 = Make<4>();
  std::array<wxWindowID, 4> sensitivity2 = Make<4>();
  wxWindowID loadOptimalV2 = wxWindow::NewControlId();
  wxWindowID calibStart = wxWindow::NewControlId();
  wxWindowID calibNext = wxWindow::NewControlId();
  wxWindowID calibCancel = wxWindow::NewControlId();
  wxWindowID triggerSlider = wxWindow::NewControlId();
  wxWindowID dualTriggerSlider = wxWindow::NewControlId();
  wxWindowID selectorSlider = wxWindow::NewControlId();
  std::array<wxWindowID, 2> triggerMode = Make<2>();
  std::array<wxWindowID, 3> selectorMode = Make<3>();
  // Entries in the order trigger, trigger 1, trigger 2, point 1, point 2;
  // arrows left and right of each.
  std::array<wxWindowID, 5> entries = Make<5>();
  std::array<wxWindowID, 5> leftArrows = Make<5>();
  std::array<wxWindowID, 5> rightArrows = Make<5>();
  wxWindowID triggerCalibration = wxWindow::NewControlId();
  wxWindowID loadOptimalV3 = wxWindow::NewControlId();
  wxWindowID selectorCalibration = wxWindow::NewControlId();
  wxWindowID triggerWizard = wxWindow::NewControlId();
  wxWindowID selectorWizard = wxWindow::NewControlId();

  static const SensorsIds& Get() {
    static const SensorsIds ids;
    return ids;
  }

 private:
  template <std::size_t N>
  static std::array<wxWindowID, N> Make() {
    std::array<wxWindowID, N> ids{};
    for (wxWindowID& id : ids) id = wxWindow::NewControlId();
    return ids;
  }
};
