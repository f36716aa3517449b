// The choice logic of the status page's three version pickers (program,
// adapter, unit), without any window: a picker keeps its product's update
// entries and turns each mode word into a view change, which the page
// applies to the column's value text, arrows and download button.
//
// A mode word is the picker's own command vocabulary (worker/
// update_selection_queue.h names the bits the worker sends); one bit means
// different things in the three pickers. The bits of one call are applied
// in the picker's fixed order, each one overwriting what an earlier one set.
//
// Versions are compared in hundredths (VersionHundredths), exactly, never
// as floating-point numbers, so 2.15 and 2.2 differ; channels exactly ("STABLE" only). The selected index is a size,
// so a list of any length can be stepped through.
//
// Interface thread only; no toolkit types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/update_entry.h"

namespace voltrane {

enum class PickerKind { Program, Adapter, Device };

// What the download button of a column does when clicked.
enum class DownloadState : std::uint8_t {
  Download = 1,  // start a download (adapter, unit: download and update)
  Abort = 2,     // abort the running download or update
  Install = 4,   // run the downloaded installer (program only)
};

// What one call changes; an empty field leaves that part as it is.
struct PickerView {
  std::optional<std::string> text;        // the value text
  std::optional<bool> orange;             // true orange, false white
  std::optional<bool> leftActive;
  std::optional<bool> rightActive;
  std::optional<bool> arrowsShown;
  std::optional<bool> downloadActive;
  std::optional<DownloadState> downloadState;  // with its picture set
  std::optional<UpdateEntry> selected;    // the entry the column now offers
  bool raiseVersionEvent = false;         // adapter, unit: tell the worker
};

// The program's own version number from its dotted text: "2.4.0" -> 240.
double ProgramVersionNumber();
// The running program: version AppVersion and channel AppChannel.
bool IsRunningProgram(const UpdateEntry& entry);
// Program: "2.4.0"; adapter, unit: "1.8", "2.15" (VersionNumberText); a
// channel other than "STABLE" follows the number directly ("2.4.1BETA").
std::string VersionText(PickerKind kind, const UpdateEntry& entry);

class VersionPicker {
 public:
  // The value texts shown for an empty list.
  static constexpr char kNoEntries[] = "N/A";
  static constexpr char kNotChecked[] = "Not checked";

  explicit VersionPicker(PickerKind kind) : m_kind(kind) {}

  // Applies every bit of `mode` in the picker's order; `entries` are read
  // by the replace and reference bits only.
  PickerView Apply(int mode, const std::vector<UpdateEntry>& entries);

  // The program download rule for the selected entry (state and activity),
  // as after a step; nothing for the other pickers, for an empty list, and
  // while the download button is inactive or in its abort state (it then
  // belongs to a running download or update).
  PickerView ReapplyDownloadRule();
  // Forgets that any installer of the list lies downloaded (the program's
  // install state is stale), then as ReapplyDownloadRule.
  PickerView ForgetDownloadedInstallers();

  PickerKind Kind() const { return m_kind; }
  bool Checked() const { return m_checked; }
  const std::vector<UpdateEntry>& Entries() const { return m_entries; }
  std::size_t Selected() const { return m_selected; }
  std::optional<std::size_t> Recommended() const { return m_recommended; }
  const UpdateEntry& Reference() const { return m_reference; }
  DownloadState State() const { return m_downloadState; }
  bool DownloadActive() const { return m_downloadActive; }

 private:
  void Replace(const std::vector<UpdateEntry>& entries, PickerView& view);
  void Step(int direction, PickerView& view);
  void Clear(PickerView& view);
  void Restore(PickerView& view) const;
  void ArrowsByPosition(PickerView& view) const;
  void DownloadRule(PickerView& view) const;
  bool Orange(std::size_t index, bool stepped) const;
  bool DiffersFromReference(const UpdateEntry& entry) const;
  // Program: the index of the entry `offered` before a replace, when the
  // new list holds it with its installer downloaded. The list the worker
  // sends after a download then keeps offering that installer to install,
  // also when the user had stepped away from the recommended entry.
  std::optional<std::size_t> DownloadedOffer(const std::optional<UpdateEntry>& offered) const;
  // The newest "STABLE" entry, searched from the last one down.
  std::optional<std::size_t> NewestStable() const;
  void ShowSelected(PickerView& view, bool stepped) const;
  // Keeps what the view sets of the download button.
  void Remember(const PickerView& view);

  PickerKind m_kind;
  std::vector<UpdateEntry> m_entries;  // ascending by version
  std::size_t m_selected = 0;
  bool m_checked = false;
  std::optional<std::size_t> m_recommended;  // program and unit only
  UpdateEntry m_reference;                   // unit only: version and channel
  DownloadState m_downloadState = DownloadState::Download;
  bool m_downloadActive = false;
};

}  // namespace voltrane
