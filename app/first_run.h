// The first run: before the program talks to any device, the user accepts
// the licence agreement and the privacy policy, which config.ini then
// remembers (PrivatePolicyAgreement "1"); only then does the rest of the
// start go on: the "FirstRun" event report, the timers, the account window,
// the connection procedure and, when AutoCheckUpdate is "1", the program
// update check.
//
// Declining either agreement closes the program and stores nothing, so
// that the next start asks again. When config.ini cannot be written the
// failure is reported in the message box and the program goes on with the
// agreements accepted for this run only: the next start asks again.
//
// The frame runs it when the worker's first-run notification arrives. The
// dialogs, the account window and the store are borrowed and must outlive
// it. Interface thread only.
#pragma once

#include <wx/string.h>

#include <functional>
#include <string>

#include "worker/worker_message.h"

class AccountFrame;
class DialogLicense;
class DialogPrivacy;

namespace voltrane {
class ConfigStore;
}

class FirstRun {
 public:
  struct Actions {
    // Closes the main frame as its close button does (the program ends).
    std::function<void()> closeProgram;
    // Posts one request to the worker.
    std::function<void(voltrane::WorkerMessage)> post;
    // Starts the 1 s running-time and the 5 s saved-report timers.
    std::function<void()> startTimers;
    // Shows a failure in the program's message box and returns when the
    // user has dismissed it.
    std::function<void(const wxString&)> showError;
  };

  // NotStored: accepted, and going on, but for this run only.
  enum class Outcome { LicenseDeclined, PrivacyDeclined, NotStored, Accepted };

  FirstRun(DialogLicense& license, DialogPrivacy& privacy, AccountFrame& account, voltrane::ConfigStore& store,
           Actions actions);

  // The whole sequence (see above); returns how it ended.
  Outcome Run();

  // The event report request of `eventKind` with copies of the account
  // values (name, nickname, e-mail, stored country number, ShareStats,
  // HideSerial) from `store`.
  static voltrane::WorkerMessage EventReportRequest(const voltrane::ConfigStore& store, const std::string& eventKind);

  // The text shown when config.ini, at `path`, cannot be written;
  // `readOnly`: because the file is read-only (ConfigStore::FileReadOnly).
  static wxString NotStoredMessage(const std::string& path, bool readOnly = false);

 private:
  void Accepted();

  DialogLicense& m_license;
  DialogPrivacy& m_privacy;
  AccountFrame& m_account;
  voltrane::ConfigStore& m_store;
  Actions m_actions;
};
