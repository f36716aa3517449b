/*
 * Turns the view a version picker returns into changes on the borrowed controls of one column.
 * Update runs the picker and passes its view to Show, which touches just the controls whose fields
 * are filled. Show also keeps the offered entry and the download state, which the column reports
 * afterwards.
 */
#include "screens/status/update_column.h"

#include <utility>

#include "controls/btmp_button.h"
#include "controls/colours.h"
#include "controls/my_transparent_static_text.h"
#include "core/app_constants.h"

using voltrane::DownloadState;
using voltrane::PickerView;

namespace {

}  // namespace

UpdateColumn::UpdateColumn(voltrane::PickerKind kind, Controls controls,
                           std::map<DownloadState, const ImageSet*> pictures)
    : m_picker(kind), m_controls(controls), m_pictures(std::move(pictures)) {}

bool UpdateColumn::Update(int mode, const std::vector<voltrane::UpdateEntry>& entries) {
  const PickerView view = m_picker.Apply(mode, entries);
  Show(view);
  // Show doesn't act on this flag, so telling the worker is left to the caller.
  return view.raiseVersionEvent;
}

void UpdateColumn::Show(const PickerView& view) {
  if (view.selected) m_entry = *view.selected;
  if (view.orange) {
    // The colour first: setting the label redraws the text in it.
    m_controls.valueText->SetForegroundColour(ToColour(*view.orange ? voltrane::ColourOrange
                                                                     : voltrane::ColourWhite));
    // With no new text, the old label is set again so that it is redrawn in the new colour.
    if (!view.text) m_controls.valueText->SetLabelText(m_controls.valueText->GetLabelText());
  }
  if (view.text) m_controls.valueText->SetLabelText(wxString::FromUTF8(*view.text));
  if (view.orange || view.text) m_controls.valueText->Refresh();

  if (view.leftActive) m_controls.left->SetActive(*view.leftActive);
  if (view.rightActive) m_controls.right->SetActive(*view.rightActive);
  if (view.arrowsShown) {
    m_controls.left->Show(*view.arrowsShown);
    m_controls.right->Show(*view.arrowsShown);
  }
  if (view.downloadState) {
    m_state = *view.downloadState;
    const auto set = m_pictures.find(m_state);
    // A state without a picture set is still stored, but the button keeps its previous pictures.
    if (set != m_pictures.end()) m_controls.download->SetImages(set->second);
  }
  if (view.downloadActive) m_controls.download->SetActive(*view.downloadActive);
}
