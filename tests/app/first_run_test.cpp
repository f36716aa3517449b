// The first run with the real agreement dialogs and account window under
// Xvfb: what is stored, posted, started and closed for each way the user
// answers, and for a config.ini that cannot be written.
#include "app/first_run.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/timer.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/config_store.h"
#include "core/language_resources.h"
#include "platform/trace.h"
#include "tests/support/gui_test_main.h"
#include "windows/options/account_frame.h"
#include "windows/options/dialog_license.h"
#include "windows/options/dialog_privacy.h"
#include "worker/report_request.h"

namespace {

// Drives FirstRun through its real modal dialogs: Run() blocks inside them while a timer, served
// by their own event loops, presses the buttons. The actions passed to FirstRun only record
// closes, posted messages, timer starts and error texts in the fixture, where the tests compare
// them with the outcome and with config.ini on disk. Each test works in a folder under g_root
// named after itself, so its config.ini is absent until the test or the run writes it.
std::string g_root;

enum class Answer { Accept, Decline };

// Answers every agreement dialog that opens, in order, as the user would:
// turn to the last page, choose YES and press OK, or press the close button.
class Answering {
 public:
  // Starts a repeating 20 ms timer. It has to run before FirstRun::Run is called, because that
  // call does not return until the dialogs have been answered.
  explicit Answering(std::vector<Answer> answers) : m_answers(std::move(answers)) {
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Tick(); });
    m_timer.Start(20);
  }
  std::vector<wxString> m_shown;

 private:
  // Sends the button's own click event straight to its handler, so the effect is complete on
  // return. ASSERT_NE leaves only this function: after a missing button Tick still goes on to its
  // next press.
  static void Press(wxWindow* dialog, const wxString& name) {
    wxWindow* button = wxWindow::FindWindowByName(name, dialog);
    ASSERT_NE(button, nullptr) << name;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
  }
  // Answers at most one dialog per tick. Both agreement dialogs exist from SetUp on, so IsModal
  // picks out the one that is really open. It returns right after the presses, since they can
  // close the window and the loop should not walk on through wxTopLevelWindows.
  void Tick() {
    for (wxWindow* window : wxTopLevelWindows) {
      auto* dialog = dynamic_cast<AgreementDialog*>(window);
      if (!dialog || !dialog->IsModal()) continue;
      m_shown.push_back(dialog->GetTitle());
      // A dialog beyond the end of the list is declined, so an unexpected one ends instead of
      // blocking the test. With {Accept}, the first dialog gets Accept and a second one Decline.
      const Answer answer = m_next < m_answers.size() ? m_answers[m_next] : Answer::Decline;
      ++m_next;
      if (answer == Answer::Decline) {
        Press(dialog, "ID_BTN_EXIT");
        return;
      }
      while (dialog->Page() < dialog->LastPage()) dialog->TurnPage(AgreementDialog::kTurnForward);
      Press(dialog, "ID_BTN_CHECKBOX_YES");
      Press(dialog, "ID_BTN_OK");
      return;
    }
  }
  std::vector<Answer> m_answers;
  std::size_t m_next = 0;
  wxTimer m_timer;
};

// Collects what the runs of one test did. Run() replaces m_shown each time, but m_closes,
// m_timerStarts, m_posted and m_errors add up over several runs unless the test clears them.
class FirstRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = g_root + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(m_folder);
    // The voltrane subfolder is not created here, so a run that stores the agreement has to make
    // it as well as the file.
    m_configPath = m_folder + "/voltrane/config.ini";
    m_store = std::make_unique<voltrane::ConfigStore>(m_configPath);
    m_resources = std::make_unique<voltrane::LanguageResources>("en", VOLTRANE_BINARY_DIR);
    m_frame = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(0, 0), wxSize(1200, 728), wxBORDER_NONE);
    m_frame->Show();
    m_license = new DialogLicense(m_frame, wxID_ANY, m_resources.get(), wxPoint(0, 0), wxSize(615, 548), 0);
    m_privacy = new DialogPrivacy(m_frame, wxID_ANY, m_resources.get(), wxPoint(0, 0), wxSize(615, 548), 0);
    m_account = new AccountFrame(m_frame, wxWindow::NewControlId(), m_resources.get(), m_store.get(), wxPoint(0, 0),
                                 wxSize(847, 528), 0);
    // Showing a frame takes effect through the event loop, so this waits until it is really on
    // screen before a test opens dialogs over it.
    voltrane::testing::PumpUntil([this] { return m_frame->IsShownOnScreen(); });
  }
  // Destroy() on a frame only schedules the deletion, so the loop is pumped until no top-level
  // window is left. The dialogs and the account window hold raw pointers to m_resources and
  // m_store, which the fixture frees afterwards.
  void TearDown() override {
    m_frame->Destroy();
    voltrane::testing::PumpUntil([] { return wxTopLevelWindows.empty(); });
  }

  FirstRun::Outcome Run(std::vector<Answer> answers) {
    Answering answering(std::move(answers));
    // With empty step lists these press nothing, which is left to Answering. They are named
    // variables so that they last until Run() has returned.
    const voltrane::testing::ModalSteps licenseBound(m_license, {}), privacyBound(m_privacy, {});
    FirstRun run(
        *m_license, *m_privacy, *m_account, *m_store,
        FirstRun::Actions{[this] { ++m_closes; },
                          [this](voltrane::WorkerMessage message) { m_posted.push_back(std::move(message)); },
                          [this] { ++m_timerStarts; }, [this](const wxString& text) { m_errors.push_back(text); }});
    const FirstRun::Outcome outcome = run.Run();
    // Copied out here because answering, and its list of titles, ends with this function.
    m_shown = answering.m_shown;
    return outcome;
  }
  std::vector<int> PostedKinds() const {
    std::vector<int> kinds;
    for (const auto& message : m_posted) kinds.push_back(message.kind);
    return kinds;
  }

  std::string m_folder;
  std::string m_configPath;
  std::unique_ptr<voltrane::ConfigStore> m_store;
  std::unique_ptr<voltrane::LanguageResources> m_resources;
  // The frame and the windows below belong to the toolkit: the frame deletes its children, so the
  // fixture keeps plain pointers and never deletes them.
  wxFrame* m_frame = nullptr;
  DialogLicense* m_license = nullptr;
  DialogPrivacy* m_privacy = nullptr;
  AccountFrame* m_account = nullptr;
  int m_closes = 0;
  int m_timerStarts = 0;
  std::vector<voltrane::WorkerMessage> m_posted;
  std::vector<wxString> m_errors;
  std::vector<wxString> m_shown;
};

TEST_F(FirstRunTest, DecliningEitherAgreementClosesAndStoresNothing) {
  struct Case {
    std::vector<Answer> answers;
    FirstRun::Outcome outcome;
    std::size_t dialogsShown;
  };
  const Case cases[] = {
      {{Answer::Decline}, FirstRun::Outcome::LicenseDeclined, 1},
      {{Answer::Accept, Answer::Decline}, FirstRun::Outcome::PrivacyDeclined, 2},
  };
  for (const Case& c : cases) {
    // Both cases share one fixture, so the count restarts for each. The posts and timer starts
    // need no reset, as they are expected to stay at zero throughout.
    m_closes = 0;
    EXPECT_EQ(Run(c.answers), c.outcome);
    EXPECT_EQ(m_shown.size(), c.dialogsShown);
    EXPECT_EQ(m_closes, 1);
    EXPECT_TRUE(m_posted.empty());
    EXPECT_EQ(m_timerStarts, 0);
    EXPECT_FALSE(m_account->IsShown());
    EXPECT_FALSE(std::filesystem::exists(m_configPath));
    EXPECT_EQ(m_store->GetConfigValue(voltrane::E_Config_PrivatePolicyAgreement), "0");
  }
}

TEST_F(FirstRunTest, AcceptingBothCreatesConfigIniAndStartsTheRest) {
  m_store->SetConfigValue("NickName", "Ace");
  m_store->SetConfigValue("Country", "139");
  ASSERT_EQ(Run({Answer::Accept, Answer::Accept}), FirstRun::Outcome::Accepted);
  ASSERT_EQ(m_shown.size(), 2u);
  EXPECT_EQ(m_shown[0], "Voltrane DialogLicense Agreement");
  EXPECT_EQ(m_shown[1], "Voltrane DialogPrivacy Agreement");
  EXPECT_EQ(m_closes, 0);
  EXPECT_TRUE(m_errors.empty());

  std::ifstream in(m_configPath, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  // getline splits at the newline only, so with CRLF endings each line keeps its carriage return,
  // which the next checks rely on. Index 13 is therefore the fourteenth line of the file.
  ASSERT_EQ(lines.size(), 18u);
  for (const std::string& line : lines) EXPECT_EQ(line.back(), '\r') << line;
  EXPECT_EQ(lines[13], "PrivatePolicyAgreement=1\r");

  // The comparison covers order as well as content: the report goes first, then the connection
  // procedure, then the update check.
  EXPECT_EQ(PostedKinds(),
            (std::vector<int>{voltrane::E_WorkerMessage_EventReport, voltrane::E_WorkerMessage_StartConnectionProcedure,
                              voltrane::E_WorkerMessage_Vlt_CheckUpdates}));
  const auto* report = m_posted[0].DataAs<voltrane::ReportRequest>();
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->m_eventKind, voltrane::EventKindFirstRun);
  EXPECT_EQ(report->m_nickName, "Ace");
  EXPECT_EQ(report->m_country, "139");
  // This test never sets the value, so the 1 is what the store holds by default.
  EXPECT_EQ(report->m_shareStats, "1");
  EXPECT_EQ(m_timerStarts, 1);
  EXPECT_TRUE(m_account->IsShown());
}

TEST_F(FirstRunTest, NoUpdateCheckWhenItIsSwitchedOff) {
  // Removes just the third message from the sequence; the report and the connection procedure are
  // still posted.
  m_store->SetConfigValue("AutoCheckUpdate", "0");
  ASSERT_EQ(Run({Answer::Accept, Answer::Accept}), FirstRun::Outcome::Accepted);
  EXPECT_EQ(PostedKinds(), (std::vector<int>{voltrane::E_WorkerMessage_EventReport,
                                             voltrane::E_WorkerMessage_StartConnectionProcedure}));
}

// A config.ini that the user made read-only is not replaced, not even as
// root, and the message says why.
TEST_F(FirstRunTest, AReadOnlyConfigIniIsKeptAsItIsAndReportedAsReadOnly) {
  namespace fs = std::filesystem;
  fs::create_directories(m_folder + "/voltrane");
  // The temporary stream closes at the end of this statement, so the content is on disk before the
  // file becomes read-only on the next line.
  std::ofstream(m_configPath, std::ios::binary) << "PrivatePolicyAgreement=0\r\n";
  fs::permissions(m_configPath, fs::perms(0444));
  EXPECT_EQ(Run({Answer::Accept, Answer::Accept}), FirstRun::Outcome::NotStored);
  ASSERT_EQ(m_errors.size(), 1u);
  // The second argument selects the read-only wording; the test for an unwritable folder calls the
  // function without it.
  EXPECT_EQ(m_errors[0], FirstRun::NotStoredMessage(m_configPath, true));
  EXPECT_NE(m_errors[0].Find("is read-only"), wxNOT_FOUND) << m_errors[0];
  EXPECT_NE(m_errors[0].Find("chmod u+w"), wxNOT_FOUND) << m_errors[0];
  std::ifstream in(m_configPath, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "PrivatePolicyAgreement=0\r\n");
  EXPECT_EQ(fs::status(m_configPath).permissions(), fs::perms(0444));
  // The store's value and the file now differ: the acceptance holds in memory while the disk still
  // says 0.
  EXPECT_EQ(m_store->GetConfigValue(voltrane::E_Config_PrivatePolicyAgreement), "1") << "for this run";
}

TEST_F(FirstRunTest, UnwritableConfigIniIsReportedAndTheRunGoesOnWithTheAgreementsAccepted) {
  // A file where the config folder should be.
  std::ofstream(m_folder + "/voltrane") << "not a folder";
  // A path that leads through a regular file cannot be created by any user, root included, so this
  // failure does not depend on who runs the test.
  EXPECT_EQ(Run({Answer::Accept, Answer::Accept}), FirstRun::Outcome::NotStored);
  ASSERT_EQ(m_errors.size(), 1u);
  EXPECT_EQ(m_errors[0], FirstRun::NotStoredMessage(m_configPath));
  EXPECT_NE(m_errors[0].Find(wxString::FromUTF8(m_configPath)), wxNOT_FOUND) << "the user learns where";
  EXPECT_EQ(m_closes, 0);
  EXPECT_EQ(PostedKinds(),
            (std::vector<int>{voltrane::E_WorkerMessage_EventReport, voltrane::E_WorkerMessage_StartConnectionProcedure,
                              voltrane::E_WorkerMessage_Vlt_CheckUpdates}));
  EXPECT_EQ(m_timerStarts, 1);
  EXPECT_TRUE(m_account->IsShown());
  EXPECT_EQ(m_store->GetConfigValue(voltrane::E_Config_PrivatePolicyAgreement), "1") << "for this run";
  // For a path whose parent is a regular file exists() returns false and does not throw, so the
  // check works here too.
  EXPECT_FALSE(std::filesystem::exists(m_configPath));
}

}  // namespace

// Creates the temporary root and sets the environment before RunGuiTests, because the toolkit
// reads variables such as GDK_SCALE when it starts. The root is removed once the tests have ended.
int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // A writable array, since mkdtemp replaces the X characters in place.
  char pattern[] = "/tmp/voltrane-first-run-XXXXXX";
  g_root = ::mkdtemp(pattern);
  ::setenv("XDG_CONFIG_HOME", g_root.c_str(), 1);
  ::setenv("GDK_SCALE", "1", 1);
  voltrane::SetTraceEnabled(false);
  const int result = voltrane::testing::RunGuiTests(argv[0], [] {
    // Turns a failed toolkit assertion into a test failure that names its place, where the default
    // handler could open a dialog and hold up the run.
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
      ADD_FAILURE() << "toolkit assertion " << cond << " " << msg << " in " << func << " at " << file << ":" << line;
    });
    return true;
  });
  std::filesystem::remove_all(g_root);
  return result;
}
