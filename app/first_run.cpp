/*
 * Holds back the start of the program behind two modal agreements, then sets the rest of it going.
 * Run asks for the licence, then the privacy policy, records the consent in the store and writes
 * it to disk; whether or not the write succeeds, it continues in Accepted. The worker, the timers,
 * the message box and the closing of the program are reached through the Actions callbacks, which
 * are called without a test for emptiness, so all four must be set.
 */
#include "app/first_run.h"

#include "core/config_store.h"
#include "platform/trace.h"
#include "windows/options/account_frame.h"
#include "windows/options/dialog_license.h"
#include "windows/options/dialog_privacy.h"
#include "worker/report_request.h"

namespace {

constexpr int kIndexAutoCheckUpdate = 8;

// Any modal result other than kResultOk counts as declining, however the dialog was closed.
bool Accepts(AgreementDialog& dialog) {
  dialog.Centre(wxBOTH);
  return dialog.ShowModal() == AgreementDialog::kResultOk;
}

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

}  // namespace

FirstRun::FirstRun(DialogLicense& license, DialogPrivacy& privacy, AccountFrame& account, voltrane::ConfigStore& store,
                   Actions actions)
    : m_license(license), m_privacy(privacy), m_account(account), m_store(store), m_actions(std::move(actions)) {}

FirstRun::Outcome FirstRun::Run() {
  if (!Accepts(m_license)) {
    m_actions.closeProgram();
    return Outcome::LicenseDeclined;
  }
  if (!Accepts(m_privacy)) {
    m_actions.closeProgram();
    return Outcome::PrivacyDeclined;
  }
  // Set only after both dialogs, so a refusal returns before the store is touched. If the write
  // below fails, the value still stands in memory for this run.
  m_store.SetConfigValue("PrivatePolicyAgreement", "1");
  if (!m_store.WriteConfigFile()) {
    // The user has accepted: the program is usable for this run; only the
    // next start has to ask again.
    voltrane::TraceLine() << "\nfirst run: config.ini not written, agreements accepted for this run only";
    m_actions.showError(NotStoredMessage(m_store.FilePath(), m_store.FileReadOnly()));
    Accepted();
    return Outcome::NotStored;
  }
  Accepted();
  return Outcome::Accepted;
}

void FirstRun::Accepted() {
  // Posted first, so the report holds the account values as they were stored before the account
  // window is shown.
  m_actions.post(EventReportRequest(m_store, voltrane::EventKindFirstRun));
  m_actions.startTimers();
  m_account.RefreshFromConfig();
  m_account.Centre(wxBOTH);
  // Show returns at once, unlike ShowModal, so the connection request below does not wait for the
  // user to finish with this window.
  m_account.Show();
  m_actions.post(voltrane::MakeWorkerMessage(voltrane::E_WorkerMessage_StartConnectionProcedure));
  // Just the exact text "1" asks for the check; an empty value or "true" does not.
  if (m_store.GetConfigValue(kIndexAutoCheckUpdate) == "1") {
    m_actions.post(voltrane::MakeWorkerMessage(voltrane::E_WorkerMessage_Vlt_CheckUpdates));
  }
}

voltrane::WorkerMessage FirstRun::EventReportRequest(const voltrane::ConfigStore& store, const std::string& eventKind) {
  voltrane::ReportRequest request;
  request.m_name = Utf8(store.GetConfigValue(voltrane::E_Config_FirstAndLastName));
  request.m_nickName = Utf8(store.GetConfigValue(voltrane::E_Config_NickName));
  request.m_email = Utf8(store.GetConfigValue(voltrane::E_Config_Email));
  request.m_country = Utf8(store.GetConfigValue(voltrane::E_Config_Country));
  request.m_shareStats = Utf8(store.GetConfigValue(voltrane::E_Config_ShareStats));
  request.m_hideSerial = Utf8(store.GetConfigValue(voltrane::E_Config_HideSerial));
  request.m_eventKind = eventKind;
  return voltrane::MakeWorkerMessage(voltrane::E_WorkerMessage_EventReport, std::move(request));
}

wxString FirstRun::NotStoredMessage(const std::string& path, bool readOnly) {
  if (readOnly) {
    return wxString::FromUTF8("config.ini (" + path +
                              ") is read-only, so the agreements hold for this run only: the next start asks for "
                              "them again. To have them kept, make the file writable (chmod u+w \"" + path + "\").");
  }
  return wxString::FromUTF8("config.ini could not be written (" + path +
                            "), so the agreements hold for this run only: the next start asks for them again. "
                            "Check that the folder exists and that you may write to it.");
}
