// The application object: one running instance per user login, the frame
// kind chosen by the screen size, and the main frame. A termination signal
// (SIGTERM, SIGINT, SIGHUP) closes the frame as its close button does.
// Interface thread.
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
  bool OnInit() override;
  int OnExit() override;
  // The toolkit's idle pass for the shown windows only.
  bool ProcessIdle() override;

 private:
  // Interface thread: a termination signal arrived.
  void CloseOnSignal(int signal);

  MyMainAppFrame* m_mainFrame = nullptr;  // owned by the toolkit
  std::unique_ptr<voltrane::SingleInstance> m_instanceChecker;
  std::unique_ptr<voltrane::TerminationSignals> m_terminationSignals;
};

wxDECLARE_APP(MyApp);
