// A ScreenContext for page tests: real texts and options from the shipped
// resources (or a test folder), raised events and questions recorded, the
// yes/no answer chosen by the test.
// Interface thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/bitmap.h>
#include <wx/window.h>

#include "core/config_store.h"
#include "core/language_resources.h"
#include "screens/main/screen_context.h"
#include "screens/main/ui_target_registry.h"

namespace voltrane::testing {

// Stands in for the screen around a page and turns each call the page makes into data that a test
// can read afterwards. Events, questions and messages pile up in call order, while the status
// keeps just its latest value. The answer and the identity are public, so a test sets them before
// the page asks.
class FakeScreenContext : public ScreenContext {
 public:
  struct Raised {
    wxEventType type;
    wxString text;
    int number;
  };

  // The screen, resources and configuration are held by reference and must outlive this object;
  // changes made through Config() reach the caller's own store.
  FakeScreenContext(wxWindow& screen, voltrane::LanguageResources& resources, voltrane::ConfigStore& config,
                    long style = 0)
      : m_screen(screen), m_resources(resources), m_config(config), m_style(style) {}

  const voltrane::LanguageResources& Resources() const override { return m_resources; }
  voltrane::ConfigStore& Config() override { return m_config; }
  long ScreenStyle() const override { return m_style; }
  wxWindow& ScreenWindow() override { return m_screen; }

  void Raise(wxEventType type, const wxString& text, int number) override {
    raised.push_back({type, text, number});
  }
  bool Ask(const wxString& title, const wxString& message) override {
    // Title and message share one string, so a test compares "title|message" in one go.
    questions.push_back(title + "|" + message);
    return answerYes;
  }
  // The title is dropped; a test sees the message text alone.
  void ShowMessage(const wxString&, const wxString& message) override { messages.push_back(message); }
  void SetStatus(const wxString& text, const wxColour& colour) override {
    status = text;
    statusColour = colour;
  }
  // The colour stays as the last SetStatus left it.
  void SetStatusText(const wxString& text) override { status = text; }
  wxString StatusText() const override { return status; }
  const DeviceIdentity& Identity() const override { return identity; }
  void RegisterTarget(voltrane::UiTarget target, wxWindow* window) override { targets.Register(target, window); }
  void RegisterPicture(voltrane::UiPicture picture, const wxBitmap* bitmap) override {
    targets.Register(picture, bitmap);
  }

  // How many events of `type` were raised.
  int CountRaised(wxEventType type) const {
    int n = 0;
    for (const Raised& r : raised) n += r.type == type ? 1 : 0;
    return n;
  }

  std::vector<Raised> raised;
  std::vector<wxString> questions;
  std::vector<wxString> messages;
  // Yes unless the test changes it, so questions do not stop the page by default.
  bool answerYes = true;
  wxString status;
  wxColour statusColour;
  DeviceIdentity identity;
  UiTargetRegistry targets;

 private:
  wxWindow& m_screen;
  voltrane::LanguageResources& m_resources;
  voltrane::ConfigStore& m_config;
  long m_style;
};

}  // namespace voltrane::testing
