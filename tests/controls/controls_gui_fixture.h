// Shared set-up of the controls' window tests: a resources tree of flat
// colour pictures written by the test, a shown frame to place controls on,
// pixel reading through a memory DC, and pointer actions through the X server.
#pragma once

#include <wx/colour.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/language_resources.h"
#include "platform/virtual_clock.h"
#include "tests/support/gui_test_main.h"

class wxDC;

namespace controls_test {

// The temporary folder that holds resources/ (set up by main).
const std::string& Root();

// Writes a PNG of one colour.
void WritePicture(const std::string& relativePath, int width, int height, const wxColour& colour);
// Writes a file that is not a picture at all.
void WriteBrokenPicture(const std::string& relativePath);

using voltrane::testing::PumpUntil;
// Lets the events of the last pointer actions arrive.
void Settle();

// Draws with `draw` into a fresh bitmap of `size` and answers the colour at (x, y).
wxColour PixelOf(const wxSize& size, const std::function<void(wxDC&)>& draw, int x, int y);

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Moves the pointer to (x, y) of `window`'s client area.
  void MoveTo(wxWindow* window, int x, int y);

  voltrane::VirtualClock m_clock;
  wxUIActionSimulator m_sim;
  wxFrame* m_frame = nullptr;
  std::unique_ptr<voltrane::LanguageResources> m_resources;
};

}  // namespace controls_test
