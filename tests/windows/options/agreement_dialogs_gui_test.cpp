// The licence and privacy dialogs with the real pictures and the shipped
// face: paging, the accept choice, the results of their modal loops, the
// view-only mode, and page texts that fit their boxes.
#include <wx/dcclient.h>

#include "controls/btmp_button.h"
#include "controls/toggle_btmp_button.h"
#include "core/app_constants.h"
#include "tests/windows/options/windows_gui_fixture.h"
#include "windows/options/dialog_license.h"
#include "windows/options/dialog_privacy.h"

namespace windows_test {
namespace {

// Middles of the controls on the dialog; the choice lies on the last page
// (30, 118 on the dialog).
const wxPoint kUp(307, 104), kDown(307, 477), kOk(347, 512), kExit(509, 512);
// Turns a toggle's top-left corner on the last page into a point inside it on the dialog: {385,
// 300} gives 30 + 385 + 7 = 422 and 118 + 300 + 7 = 425.
wxPoint OnLastPage(const wxPoint& toggle) { return {30 + toggle.x + 7, 118 + toggle.y + 7}; }

// The dialogs are tested inside their real modal loops: a test builds one hidden with Make, may
// turn pages or change its mode, and then hands RunModal the steps to perform while the loop runs.
// The steps must end by closing the dialog, because the result is known only when the loop
// returns.
class AgreementDialogsTest : public WindowsTest {
 protected:
  template <class Dialog>
  Dialog* Make() {
    auto* dialog = new Dialog(m_parent, wxID_ANY, m_resources.get(), wxPoint(0, 0), wxSize(615, 548), 0);
    dialog->Move(50, 50);
    return dialog;
  }
  // Turning pages clicks the same button repeatedly, and without the pause the click filter would
  // swallow some of the turns.
  void Click(wxWindow* dialog, const wxPoint& at) {
    ClickAt(dialog, at.x, at.y);
    WaitPastClickFilter();
  }
  bool Active(wxWindow* dialog, const char* name) { return static_cast<BtmpButton*>(Named(dialog, name))->GetActive(); }
  // Runs the dialog's modal loop while `steps` act on it, within the loop's
  // bound; its result.
  int RunModal(AgreementDialog* dialog, std::function<void()> steps) {
    // Pending events are handled before the steps, so that they act on a dialog that is already
    // up.
    return voltrane::testing::RunModal(dialog, {[this, steps = std::move(steps)] {
                                         Settle();
                                         steps();
                                       }});
  }
};

TEST_F(AgreementDialogsTest, LicencePagesAndChoiceThroughClicks) {
  auto* dialog = Make<DialogLicense>();
  const wxPoint yes = OnLastPage({385, 300}), no = OnLastPage({445, 300});
  const int result = RunModal(dialog, [&] {
    SaveShot(dialog, "license_page0");
    EXPECT_EQ(dialog->Page(), 0);
    EXPECT_FALSE(Active(dialog, "ID_BTN_UP"));
    EXPECT_TRUE(Active(dialog, "ID_BTN_DOWN"));
    EXPECT_FALSE(Active(dialog, "ID_BTN_OK"));
    // Turning back on page 0 must leave the page alone, as turning forward on the last page must
    // further down.
    Click(dialog, kUp);
    EXPECT_EQ(dialog->Page(), 0);
    for (int page = 1; page <= 3; ++page) {
      Click(dialog, kDown);
      EXPECT_EQ(dialog->Page(), page);
      EXPECT_TRUE(Active(dialog, "ID_BTN_UP"));
      // The down button stays active on pages 1 and 2 and goes inactive on page 3, the licence's
      // last.
      EXPECT_EQ(Active(dialog, "ID_BTN_DOWN"), page != 3);
    }
    Click(dialog, kDown);
    EXPECT_EQ(dialog->Page(), 3);
    Click(dialog, yes);
    EXPECT_TRUE(dialog->YesChosen());
    EXPECT_TRUE(Active(dialog, "ID_BTN_OK"));
    // Changing the answer to NO must take the OK button away again, not just leave it as YES set
    // it.
    Click(dialog, no);
    EXPECT_FALSE(Active(dialog, "ID_BTN_OK"));
    // The inactive OK does nothing.
    Click(dialog, kOk);
    EXPECT_TRUE(dialog->IsModal());
    Click(dialog, yes);
    SaveShot(dialog, "license_last_page");
    Click(dialog, kOk);
  });
  // 5100 is wxID_OK and 5101, used below, is wxID_CANCEL.
  EXPECT_EQ(result, 5100);
  EXPECT_FALSE(dialog->IsShown());
  // The page and the choice stay for the next showing.
  EXPECT_EQ(dialog->Page(), 3);
  EXPECT_TRUE(dialog->YesChosen());
}

TEST_F(AgreementDialogsTest, ExitCloseAndEscapeGiveCancel) {
  auto* dialog = Make<DialogLicense>();
  // One dialog goes through three modal loops, so ending a loop must hide it and leave it usable.
  // Close in particular must not destroy it.
  EXPECT_EQ(RunModal(dialog, [&] { Click(dialog, kExit); }), 5101);
  EXPECT_EQ(RunModal(dialog, [&] { dialog->Close(); }), 5101);
  EXPECT_EQ(RunModal(dialog, [&] { m_sim.Char(WXK_ESCAPE); }), 5101);
  EXPECT_FALSE(dialog->IsBeingDeleted());
}

TEST_F(AgreementDialogsTest, PrivacyTakesFourTurnsAndAcceptsWithYes) {
  auto* dialog = Make<DialogPrivacy>();
  const int result = RunModal(dialog, [&] {
    // The policy has one page more than the licence: four turns lead from page 0 to page 4.
    for (int turn = 0; turn < 4; ++turn) Click(dialog, kDown);
    EXPECT_EQ(dialog->Page(), 4);
    EXPECT_FALSE(Active(dialog, "ID_BTN_DOWN"));
    SaveShot(dialog, "privacy_last_page");
    // YES lies 20 pixels further right than in the licence, at (442, 425) on the dialog.
    Click(dialog, OnLastPage({405, 300}));
    Click(dialog, kOk);
  });
  EXPECT_EQ(result, 5100);
}

TEST_F(AgreementDialogsTest, PrivacyViewOnlyModeOpensAtPageZeroWithoutTheChoice) {
  auto* dialog = Make<DialogPrivacy>();
  // Moves to page 2 first, so that the return to page 0 can be seen to come from the change of
  // mode.
  dialog->TurnPage(AgreementDialog::kTurnForward);
  dialog->TurnPage(AgreementDialog::kTurnForward);
  dialog->SetConsentMode(false);
  EXPECT_EQ(dialog->Page(), 0);
  EXPECT_FALSE(Active(dialog, "ID_BTN_UP"));
  EXPECT_TRUE(Active(dialog, "ID_BTN_DOWN"));
  const int result = RunModal(dialog, [&] {
    EXPECT_FALSE(Named(dialog, "ID_BTN_OK")->IsShown());
    for (int turn = 0; turn < 4; ++turn) Click(dialog, kDown);
    // Looked at on the last page, where the choice would appear; on an earlier page the toggles
    // would be out of sight anyway.
    EXPECT_FALSE(Named(dialog, "ID_BTN_CHECKBOX_YES")->IsShownOnScreen());
    EXPECT_FALSE(Named(dialog, "ID_BTN_CHECKBOX_NO")->IsShownOnScreen());
    SaveShot(dialog, "privacy_view_only");
    // The close button, looking like OK, ends it.
    Click(dialog, kExit);
  });
  EXPECT_EQ(result, 5101);
}

TEST_F(AgreementDialogsTest, PolicyOnlyRunsViewOnlyFromPageZero) {
  auto* dialog = Make<DialogPrivacy>();
  dialog->TurnPage(AgreementDialog::kTurnForward);
  // The last argument replaces the plain modal call: ShowPolicyOnly runs the loop itself and gives
  // no result, so the lambda returns a 0 that nothing reads.
  voltrane::testing::RunModal(dialog,
                              {[&] {
                                // The dialog starts in consent mode, so it is ShowPolicyOnly that
                                // must switch it off.
                                EXPECT_FALSE(dialog->InConsentMode());
                                EXPECT_EQ(dialog->Page(), 0);
                                Click(dialog, kExit);
                              }},
                              [dialog] {
                                dialog->ShowPolicyOnly();
                                return 0;
                              });
  EXPECT_FALSE(dialog->IsShown());
}

TEST_F(AgreementDialogsTest, EveryPageTextFitsItsBoxInTheShippedFace) {
  std::vector<AgreementDialog*> dialogs{Make<DialogLicense>(), Make<DialogPrivacy>()};
  for (AgreementDialog* dialog : dialogs) {
    // The measurements below mean something only in the shipped face. If another one was
    // substituted, the test stops here.
    ASSERT_EQ(dialog->GetFont().GetFaceName(), voltrane::InterfaceFontFace);
    for (int page = 0; page <= dialog->LastPage(); ++page) {
      wxWindow* text = dialog->PageTextControl(page);
      wxClientDC dc(text);
      dc.SetFont(text->GetFont());
      wxCoord width = 0, height = 0;
      // Breaks lines only where the text has line breaks, so the width is that of the longest line
      // and nothing is wrapped to fit.
      dc.GetMultiLineTextExtent(dialog->PageText(page), &width, &height);
      const wxRect box = dialog->PageTextBox(page);
      EXPECT_LE(width, box.width) << dialog->GetTitle() << " page " << page;
      EXPECT_LE(height, box.height) << dialog->GetTitle() << " page " << page;
      // An empty or very short text would fit any box, so the page must also be taller than four
      // lines.
      EXPECT_GT(height, 4 * dc.GetCharHeight()) << dialog->GetTitle() << " page " << page;
    }
    // The consent sentence, in its larger font, is shown whole and ends
    // before the YES toggle.
    wxWindow* last = dialog->PageTextControl(dialog->LastPage())->GetParent();
    wxWindow* yes = Named(last, "ID_BTN_CHECKBOX_YES");
    for (wxWindow* child : last->GetChildren()) {
      // Picks the consent sentence out of the page's children by its first word.
      if (!child->GetLabel().StartsWith("I ")) continue;
      wxClientDC dc(child);
      dc.SetFont(child->GetFont());
      // A control narrower than its text would cut the sentence off.
      EXPECT_GE(child->GetSize().x, dc.GetTextExtent(child->GetLabel()).x) << child->GetLabel();
      EXPECT_LT(child->GetRect().GetRight(), yes->GetPosition().x) << child->GetLabel();
    }
  }
}

}  // namespace
}  // namespace windows_test
