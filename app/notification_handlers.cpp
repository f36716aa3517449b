/*
 * Applies the worker's notifications to the controls on the screen. Attach creates one shared
 * handler object and registers its methods with the dispatcher; each method then takes its typed
 * record, looks the target up in the registry and changes the control. A missing record or target
 * makes a method return without effect. The state kept between calls is the set of pictures loaded
 * from files, held for the panels that show them. The error dialog is the one path that leads back
 * to the worker, through the request poster.
 */
#include "app/notification_handlers.h"

#include <wx/image.h>
#include <wx/log.h>
#include <wx/textentry.h>

#include "app/notification_event.h"
#include "controls/base_image_panel.h"
#include "controls/btmp_button.h"
#include "controls/colours.h"
#include "controls/dialog_error.h"
#include "controls/progress_bar.h"
#include "controls/toggle_btmp_button.h"
#include "core/language_resources.h"
#include "online/update_locations.h"
#include "platform/trace.h"
#include "screens/main/status_line_texts.h"

using namespace voltrane;

namespace {

// Reads the label in the form SetLabelOf was given it, so the two can be compared. For a control,
// "A & B" is stored as "A && B" and GetLabelText returns "A & B" again; a plain window has no
// mnemonics to strip.
wxString LabelOf(const wxWindow& window) {
  const auto* control = dynamic_cast<const wxControl*>(&window);
  return control ? control->GetLabelText() : window.GetLabel();
}

// Texts from the worker are never read as mnemonics.
void SetLabelOf(wxWindow& window, const wxString& label) {
  if (auto* control = dynamic_cast<wxControl*>(&window)) {
    control->SetLabelText(label);
  } else {
    window.SetLabel(label);
  }
}

}  // namespace

// Every registered handler holds a shared pointer to the same object, so the object lives as long
// as one of them remains, and no caller has to keep it. Being made as a shared object is also what
// lets OnErrorDialog call shared_from_this.
void NotificationHandlers::Attach(NotificationDispatcher& dispatcher, const LanguageResources& resources,
                                  UiTargetRegistry& targets, RequestPoster post) {
  auto handlers = std::make_shared<NotificationHandlers>(resources, targets, std::move(post));
  using Method = void (NotificationHandlers::*)(const Notification&);
  const auto set = [&](NotificationType type, Method method) {
    dispatcher.SetHandler(type, [handlers, method](const Notification& n) { ((*handlers).*method)(n); });
  };
  set(NotificationType::EVT_WK_LABEL_COLOUR, &NotificationHandlers::OnControlLabelColour);
  set(NotificationType::EVT_WK_COLOUR, &NotificationHandlers::OnControlColour);
  set(NotificationType::EVT_WK_TEXT_VALUE, &NotificationHandlers::OnTextValue);
  set(NotificationType::EVT_WK_PROGRESS_BAR, &NotificationHandlers::OnProgressBar);
  set(NotificationType::EVT_WK_PROGRESS_PERCENT, &NotificationHandlers::OnProgressPercent);
  set(NotificationType::EVT_WK_CONTROL_VALUE, &NotificationHandlers::OnControlValue);
  set(NotificationType::EVT_WK_IMAGE, &NotificationHandlers::OnImage);
  set(NotificationType::EVT_WK_SHOW, &NotificationHandlers::OnShow);
  set(NotificationType::EVT_WK_BUTTON_STATE, &NotificationHandlers::OnButtonState);
  set(NotificationType::EVT_WK_TOGGLE_STATE, &NotificationHandlers::OnToggleState);
  set(NotificationType::EVT_WK_ERROR_TEXT, &NotificationHandlers::OnErrorText);
  set(NotificationType::EVT_WK_ERROR_DIALOG, &NotificationHandlers::OnErrorDialog);
}

NotificationHandlers::NotificationHandlers(const LanguageResources& resources, UiTargetRegistry& targets,
                                           RequestPoster post)
    : m_resources(resources), m_post(std::move(post)), m_targets(targets) {}

void NotificationHandlers::OnControlLabelColour(const Notification& notification) {
  const auto* record = notification.As<LabelColourEventData>();
  wxWindow* text = record ? m_targets.Window(record->target) : nullptr;
  if (!text) return;
  const wxColour colour = ToColour(record->colour);
  const wxString label = wxString::FromUTF8(record->label);
  // An outcome on the status line is shown again when it comes again (a
  // second Regional Lock switch); a repeated progress text changes nothing.
  const bool statusLine = record->target == UiTarget::StatusText;
  // Example: the same progress text twice in the same colour returns at the next line the second
  // time, while a repeated outcome goes on and is repainted. Targets other than the status line
  // are always compared.
  const bool outcome = statusLine && !IsProgressText(record->label);
  if (!outcome && text->GetForegroundColour() == colour && LabelOf(*text) == label) return;
  // Colour first: the new label is then drawn in it.
  text->SetForegroundColour(colour);
  SetLabelOf(*text, label);
  // Setting an unchanged label need not repaint anything, so a repeated outcome asks for it
  // explicitly.
  if (outcome) text->Refresh();
  // What the user reads on the status line, for diagnostics and acceptance tests.
  if (statusLine) voltrane::Trace("\nstatus line: " + record->label + "\n");
}

// Uses the same record type as OnControlLabelColour but applies the colour alone, and skips the
// repaint when the colour is already set.
void NotificationHandlers::OnControlColour(const Notification& notification) {
  const auto* record = notification.As<LabelColourEventData>();
  wxWindow* text = record ? m_targets.Window(record->target) : nullptr;
  if (!text) return;
  const wxColour colour = ToColour(record->colour);
  if (text->GetForegroundColour() == colour) return;
  // The record's label is empty by design; the text keeps its own.
  text->SetForegroundColour(colour);
  text->Refresh();
}

void NotificationHandlers::OnTextValue(const Notification& notification) {
  const auto* record = notification.As<TextValueEventData>();
  wxWindow* window = record ? m_targets.Window(record->target) : nullptr;
  // wxTextEntry is not a wxWindow, so this casts across to the control's other base. A null window
  // gives a null entry, so the one check below covers a missing record, an unknown target and a
  // control that takes no text.
  auto* entry = dynamic_cast<wxTextEntry*>(window);
  if (!entry) return;
  const wxString value = wxString::FromUTF8(record->value);
  // ChangeValue, unlike SetValue, sends no text event, so the worker's value is not taken for the
  // user's typing. An equal value leaves the entry untouched.
  if (entry->GetValue() != value) entry->ChangeValue(value);
  window->Update();
  window->Refresh();
}

void NotificationHandlers::OnProgressBar(const Notification& notification) {
  const auto* record = notification.As<ProgressEventData>();
  auto* bar = record ? m_targets.Find<ProgressBar>(record->bar) : nullptr;
  if (!bar) return;
  if (record->active) {
    bar->SetState(1);
  } else {
    // Going inactive also clears the percentage, so the last run's progress is not still there
    // when the bar is next activated.
    bar->SetPercent(0.0);
    bar->SetState(0);
  }
  bar->Refresh();
}

void NotificationHandlers::OnProgressPercent(const Notification& notification) {
  const auto* record = notification.As<ProgressEventData>();
  auto* bar = record ? m_targets.Find<ProgressBar>(record->bar) : nullptr;
  // A negative percentage is dropped before the cast, which would turn -1 into 4294967295.
  if (!bar || record->percent < 0) return;
  bar->SetPercent(static_cast<unsigned int>(record->percent));
}

void NotificationHandlers::OnControlValue(const Notification& notification) {
  const auto* record = notification.As<ControlValueEventData>();
  auto* panel = record ? m_targets.Find<BaseImagePanel>(record->target) : nullptr;
  const wxBitmap* picture = record ? m_targets.Picture(record->picture) : nullptr;
  if (!panel || !picture) return;
  // The panel gets the new picture before the erase below destroys the loaded bitmap it may still
  // point to.
  panel->SetImage(picture);
  panel->Refresh();
  // A prepared picture replaces a loaded one, which may now go.
  m_loadedPictures.erase(record->target);
}

std::string NotificationHandlers::PictureFile(UiTarget target, const std::string& name) const {
  // The update offer's picture is downloaded into the private cache; the
  // others are the program's own.
  if (target == UiTarget::UpdateFramePicture) return PicturePath(name);
  return m_resources.ResourcePath(0, name);
}

void NotificationHandlers::OnImage(const Notification& notification) {
  const auto* record = notification.As<ImageEventData>();
  auto* panel = record ? m_targets.Find<BaseImagePanel>(record->target) : nullptr;
  if (!panel) return;
  const std::string path = PictureFile(record->target, record->text);
  // The bitmap lives on the heap so that its address, handed to the panel below, stays the same
  // when ownership moves into the map.
  auto bitmap = std::make_unique<wxBitmap>();
  // An empty path skips the loading and ends in the same blank panel as an unreadable file.
  if (!path.empty()) {
    // An unreadable picture leaves the panel blank (an invalid bitmap paints
    // nothing); the toolkit's own message box stays away.
    wxLogNull quiet;
    wxImage image;
    if (image.LoadFile(wxString::FromUTF8(path), wxBITMAP_TYPE_ANY)) *bitmap = wxBitmap(image);
  }
  panel->SetImage(bitmap.get());
  panel->Refresh();
  // Storing the new bitmap destroys the target's previous one, so this must come after SetImage
  // has switched the panel over. The map then owns one loaded picture per target.
  m_loadedPictures[record->target] = std::move(bitmap);
}

void NotificationHandlers::OnShow(const Notification& notification) {
  const auto* record = notification.As<ShowEventData>();
  wxWindow* window = record ? m_targets.Window(record->target) : nullptr;
  if (!window) return;
  window->Show(record->flag);
  window->Refresh();
}

void NotificationHandlers::OnButtonState(const Notification& notification) {
  const auto* record = notification.As<ButtonStateEventData>();
  auto* button = record ? m_targets.Find<BtmpButton>(record->button) : nullptr;
  // The state is set only when it differs, so a repeated notification does nothing to the button.
  if (button && button->GetActive() != record->active) button->SetActive(record->active);
}

void NotificationHandlers::OnToggleState(const Notification& notification) {
  const auto* record = notification.As<ButtonStateEventData>();
  auto* button = record ? m_targets.Find<ToggleBtmpButton>(record->button) : nullptr;
  if (button && button->GetActive() != record->active) button->SetActive(record->active);
}

void NotificationHandlers::OnErrorText(const Notification& notification) {
  const auto* record = notification.As<ErrorTextEventData>();
  DialogError* box = m_targets.ErrorBox();
  // Only the text changes here; opening and ending the box is left to OnErrorDialog.
  if (record && box) box->SetErrorMessage(wxString::FromUTF8(record->text));
}

void NotificationHandlers::OnErrorDialog(const Notification& notification) {
  const auto* record = notification.As<ErrorDialogEventData>();
  DialogError* box = m_targets.ErrorBox();
  if (!record || !box) return;
  // This request can arrive while an earlier call of this method is still inside the modal loop
  // below, since that loop goes on delivering notifications. The method must therefore stay safe
  // to enter a second time.
  if (!record->show) {
    box->EndOnRequest();
    return;
  }
  // The modal loop below may outlive the dispatcher's handlers.
  const auto self = shared_from_this();
  // Execution stays on this line until the box has ended. Only the No result asks the worker to
  // abort; every other result posts nothing. An empty poster is skipped, because calling it would
  // throw.
  if (box->ShowOnRequest() == CommonDialog::kResultNo && m_post) {
    m_post(MakeWorkerMessage(E_WorkerMessage_AbortOperation));
  }
}
