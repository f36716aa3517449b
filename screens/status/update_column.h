// The update part of one status-page column: its version picker and the
// controls the picker drives (the available-version text, the two arrows,
// the download button with one picture set per download state), and the
// entry the column offers. The page builds the controls; the column only
// borrows them and the picture sets.
// Interface thread only.
#pragma once

#include <map>

#include "core/update_entry.h"
#include "screens/status/version_picker.h"

class BtmpButton;
class ImageSet;
class MyTransparentStaticText;

class UpdateColumn {
 public:
  struct Controls {
    MyTransparentStaticText* valueText = nullptr;
    BtmpButton* left = nullptr;
    BtmpButton* right = nullptr;
    BtmpButton* download = nullptr;
  };

  // `pictures` gives the download button's set for each state the column
  // uses (program: download, abort, install; adapter, unit: download and
  // abort); the sets outlive the column.
  UpdateColumn(voltrane::PickerKind kind, Controls controls,
               std::map<voltrane::DownloadState, const ImageSet*> pictures);

  // Runs the picker on `mode` and shows the result. True when the column's
  // offered entry has to be told to the worker (adapter, unit).
  bool Update(int mode, const std::vector<voltrane::UpdateEntry>& entries);
  // Shows a view the picker made outside Update.
  void Show(const voltrane::PickerView& view);

  voltrane::VersionPicker& Picker() { return m_picker; }
  const voltrane::UpdateEntry& Entry() const { return m_entry; }
  voltrane::DownloadState State() const { return m_state; }

 private:
  voltrane::VersionPicker m_picker;
  Controls m_controls;
  std::map<voltrane::DownloadState, const ImageSet*> m_pictures;
  voltrane::UpdateEntry m_entry;
  voltrane::DownloadState m_state = voltrane::DownloadState::Download;
};
