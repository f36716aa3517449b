// The close's end of modal windows, on real dialogs under Xvfb: program
// dialogs and a toolkit message box (GTK's own dialog loop) nested in one
// another are ended innermost first, the waiting function runs only once the
// outermost ShowModal has returned, and nothing modal opens afterwards.
#include "app/modal_windows.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>

#include <string>
#include <vector>

#include "tests/support/gui_test_main.h"

namespace {

using voltrane::testing::ModalSteps;
using voltrane::testing::PumpUntil;

class ModalWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_frame = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(0, 0), wxSize(400, 300));
    m_frame->Show();
  }
  void TearDown() override { m_frame->Destroy(); }

  wxDialog* NewDialog(const wxString& name) {
    return new wxDialog(m_frame, wxID_ANY, name, wxDefaultPosition, wxSize(200, 100), wxDEFAULT_DIALOG_STYLE, name);
  }

  wxFrame* m_frame = nullptr;
  ModalWindows m_modal;
};

TEST_F(ModalWindowsTest, NestedWindowsEndInnermostFirstAndTheWaitingFunctionRunsAfterTheOutermost) {
  std::vector<std::string> events;
  wxDialog* outer = NewDialog("outer");
  wxDialog* inner = NewDialog("inner");
  wxMessageDialog box(outer, "a toolkit message box", "box", wxOK);
  // Bounds only: the close is what ends them.
  const ModalSteps outerBound(outer, {}), boxBound(&box, {}), innerBound(inner, {});

  // outer > toolkit box > inner; inside the innermost the close asks for the
  // end (twice, as a second signal would).
  outer->CallAfter([&] {
    EXPECT_TRUE(m_modal.AnyOpen());
    box.CallAfter([&] {
      inner->CallAfter([&] {
        m_modal.EndAll([&] { events.push_back("no modal window open"); });
        m_modal.EndAll([&] { events.push_back("second"); });
      });
      events.push_back("inner " + std::to_string(inner->ShowModal()));
    });
    events.push_back("box " + std::to_string(box.ShowModal()));
  });
  events.push_back("outer " + std::to_string(outer->ShowModal()));
  EXPECT_TRUE(events.size() == 3) << "the waiting function ran inside a modal loop";
  ASSERT_TRUE(PumpUntil([&] { return events.size() == 5; }));

  const std::string cancel = std::to_string(wxID_CANCEL);
  EXPECT_EQ(events, (std::vector<std::string>{"inner " + cancel, "box " + cancel, "outer " + cancel,
                                              "no modal window open", "second"}));
  EXPECT_FALSE(m_modal.AnyOpen());
  EXPECT_FALSE(inner->IsShown());
  EXPECT_FALSE(outer->IsShown());
  inner->Destroy();
  outer->Destroy();
}

TEST_F(ModalWindowsTest, OnceEndingNothingModalOpensAndTheWaitingFunctionRunsFromTheEventLoop) {
  bool called = false;
  m_modal.EndAll([&] { called = true; });
  EXPECT_FALSE(called) << "called inside EndAll, not from the event loop";
  ASSERT_TRUE(PumpUntil([&] { return called; }));
  EXPECT_TRUE(m_modal.Ending());

  // Refused at once: no loop runs, so nothing could end them otherwise.
  wxDialog* dialog = NewDialog("late");
  EXPECT_EQ(dialog->ShowModal(), wxID_CANCEL);
  EXPECT_FALSE(dialog->IsShown());
  wxMessageDialog box(m_frame, "a toolkit message box", "box", wxOK);
  EXPECT_EQ(box.ShowModal(), wxID_CANCEL);
  EXPECT_FALSE(m_modal.AnyOpen());
  dialog->Destroy();
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  return voltrane::testing::RunGuiTests(argv[0]);
}
