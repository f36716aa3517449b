// What a page of the main screen may use of the screen that holds it: the
// texts and options, the common dialogs, the status line, the identity of
// the connected device, the table of controls that the worker addresses,
// and the raising of interface events towards the main frame.
//
// The main screen implements it; page tests use a fake. Interface thread
// only. References stay valid for the page's whole life.
#pragma once

#include <wx/colour.h>
#include <wx/event.h>
#include <wx/string.h>

#include "screens/main/device_identity.h"
#include "worker/ui_target.h"

class wxBitmap;
class wxWindow;
namespace voltrane {
class ConfigStore;
class LanguageResources;
}  // namespace voltrane

class ScreenContext {
 public:
  virtual ~ScreenContext() = default;

  virtual const voltrane::LanguageResources& Resources() const = 0;
  virtual voltrane::ConfigStore& Config() = 0;
  // The window style the main screen was given; pages pass it on to their
  // picture panels.
  virtual long ScreenStyle() const = 0;
  // The main screen itself: the parent of file dialogs, the source of events.
  virtual wxWindow& ScreenWindow() = 0;

  // Raises one EVT_MS_ event from the main screen (see main_screen_events.h);
  // the frame's handler has run when this returns.
  virtual void Raise(wxEventType type, const wxString& text = wxString(), int number = 0) = 0;

  // Asks a yes/no question in the common dialog; true only for Yes.
  virtual bool Ask(const wxString& title, const wxString& message) = 0;
  // Shows a failure that is not the device's (a file not written, a program
  // not started) in the message box, and waits until it is closed.
  virtual void ShowMessage(const wxString& title, const wxString& message) = 0;

  // The status line under the pages: text and colour, or the text alone
  // (the line keeps its colour, as guards and refusals of a click do).
  virtual void SetStatus(const wxString& text, const wxColour& colour) = 0;
  virtual void SetStatusText(const wxString& text) = 0;
  virtual wxString StatusText() const = 0;

  virtual const DeviceIdentity& Identity() const = 0;

  // Makes a control or a prepared picture reachable by the worker's name
  // for it. The window is tracked (a destroyed one reads as absent); the
  // bitmap must live as long as the page.
  virtual void RegisterTarget(voltrane::UiTarget target, wxWindow* window) = 0;
  virtual void RegisterPicture(voltrane::UiPicture picture, const wxBitmap* bitmap) = 0;
};
