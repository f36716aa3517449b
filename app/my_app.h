// The application object: one running instance per user login, the frame
// kind chosen by the screen size, and the main frame. Interface thread.
#pragma once

#include <memory>

#include <wx/app.h>

namespace voltrane {
class SingleInstance;
}
class MyMainAppFrame;

class MyApp : public wxApp {
 public:
  MyApp();
  ~MyApp() override;
  bool OnInit() override;
  int OnExit() override;

 private:
  MyMainAppFrame* m_mainFrame = nullptr;  // owned by the toolkit
  std::unique_ptr<voltrane::SingleInstance> m_instanceChecker;
};

wxDECLARE_APP(MyApp);
