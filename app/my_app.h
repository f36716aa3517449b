// The application object: one running instance per user login, the frame
// kind chosen by the screen size, and the main frame. A termination signal
// (SIGTERM, SIGINT, SIGHUP) closes the frame as its close button does; one
// that comes before the frame exists ends the program at once, one that
// comes while the frame is being made is kept and closes it once it is
// shown (see platform/termination_signals). Interface thread.
#pragma once

#include <memory>

#include <wx/app.h>

namespace voltrane {
class SingleInstance;
class TerminationSignals;
}
class MyMainAppFrame;

class MyApp : public wxApp {
 public:
  MyApp();
  ~MyApp() override;
  // The process's signal watcher, made by main() before any thread.
  static void UseTerminationSignals(voltrane::TerminationSignals* signals);
  bool OnInit() override;
  int OnExit() override;
  // The toolkit's idle pass for the shown windows only.
  bool ProcessIdle() override;

 private:
  // Interface thread: a termination signal arrived.
  void CloseOnSignal(int signal);

  MyMainAppFrame* m_mainFrame = nullptr;  // owned by the toolkit
  std::unique_ptr<voltrane::SingleInstance> m_instanceChecker;
};

wxDECLARE_APP(MyApp);
