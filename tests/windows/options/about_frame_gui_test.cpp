// The about window with the real pictures: its texts, hiding, and the home
// page link through the recording launcher.
#include "core/app_constants.h"
#include "tests/windows/options/windows_gui_fixture.h"
#include "windows/options/about_frame.h"

namespace windows_test {
namespace {

class AboutFrameTest : public WindowsTest {
 protected:
  void SetUp() override {
    WindowsTest::SetUp();
    m_frame = new AboutFrame(m_parent, wxID_ANY, m_resources.get(), m_store.get(), wxPoint(0, 0), wxSize(340, 325), 0);
    m_frame->SetWebLauncher(m_launcher);
    m_frame->Move(100, 100);
    ShowAndWait(m_frame);
  }
  bool HasText(const wxString& text) {
    for (wxWindow* child : m_frame->GetChildren().front()->GetChildren()) {
      if (child->GetLabel() == text) return true;
    }
    return false;
  }
  AboutFrame* m_frame = nullptr;
};

TEST_F(AboutFrameTest, NamesTheProgramAndItsVersion) {
  SaveShot(m_frame, "about");
  EXPECT_TRUE(HasText(wxString::FromUTF8(voltrane::AppName)));
  EXPECT_TRUE(HasText("v" + wxString::FromUTF8(voltrane::AppVersion)));
  EXPECT_TRUE(HasText("Homepage:"));
}

TEST_F(AboutFrameTest, CloseOkAndTheCloseEventHide) {
  const std::pair<const char*, wxPoint> ways[] = {{"close", {310, 12}}, {"OK", {170, 290}}};
  for (const auto& [way, at] : ways) {
    ClickAt(m_frame, at.x, at.y);
    EXPECT_FALSE(m_frame->IsShown()) << way;
    ShowAndWait(m_frame);
  }
  m_frame->Close();
  Settle();
  EXPECT_FALSE(m_frame->IsShown());
  EXPECT_FALSE(m_frame->IsBeingDeleted());
}

TEST_F(AboutFrameTest, LinkOpensTheHomePageOncePerFilteredClick) {
  ClickAt(m_frame, 173, 216);
  ClickAt(m_frame, 173, 216);
  ASSERT_EQ(m_launcher.m_started.size(), 1u);
  EXPECT_EQ(m_launcher.m_started[0], (std::vector<std::string>{"xdg-open", AboutFrame::HomePageAddress()}));
  EXPECT_EQ(m_launcher.m_started[0][1].rfind("https://", 0), 0u);
  EXPECT_TRUE(m_frame->IsShown());
}

// Keys through the X server: Enter with no button focused is OK, Tab goes
// to the link and Space opens it, Escape hides as the close button does.
TEST_F(AboutFrameTest, TheKeyboardAnswersOkOpensTheLinkAndCloses) {
  const auto keys = [this](std::initializer_list<int> codes) {
    m_sim.MouseMove(m_frame->ClientToScreen(wxPoint(170, 150)));  // over the window, over no button
    m_frame->Raise();
    Settle();
    for (int code : codes) {
      m_sim.Char(code);
      Settle();
    }
  };
  keys({WXK_RETURN});
  EXPECT_TRUE(PumpUntil([this] { return !m_frame->IsShown(); })) << "Enter";
  ShowAndWait(m_frame);
  keys({WXK_TAB, WXK_SPACE});
  ASSERT_TRUE(PumpUntil([this] { return m_launcher.m_started.size() == 1; })) << "Space on the link";
  EXPECT_EQ(m_launcher.m_started[0][1], AboutFrame::HomePageAddress());
  EXPECT_TRUE(m_frame->IsShown());
  keys({WXK_ESCAPE});
  EXPECT_TRUE(PumpUntil([this] { return !m_frame->IsShown(); })) << "Escape";
}

}  // namespace
}  // namespace windows_test
