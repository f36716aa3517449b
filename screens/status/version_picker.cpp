/*
 * Keeps a sorted list of update entries with a selected index, and translates mode bits into a
 * view of what changes. Apply walks the bits in a fixed order per kind; each action writes into
 * the same view, so a later action overrides an earlier one. Replace and Step move the selection,
 * then ShowSelected and, for the program, DownloadRule derive text, colour and button from it. The
 * last button state and activity are remembered between calls, because ReapplyDownloadRule depends
 * on them.
 */
#include "screens/status/version_picker.h"

#include <algorithm>

#include "core/app_constants.h"
#include "core/text_helpers.h"
#include "core/version_number.h"

namespace voltrane {
namespace {

constexpr char kStable[] = "STABLE";

// The bits, each with the picker's action, in the order they are applied.
enum class Action {
  SetChecked,
  Replace,
  ArrowsByPosition,
  Previous,
  Next,
  Inactive,
  Clear,
  UpdateRunning,
  Restore,
  Downloading,
  InstallerReady,
  DownloadLook,
  SetReference,
};

struct Bit {
  int mask;
  Action action;
};

// The row order matters. SetChecked precedes Replace, so program mode 0x021 accepts its list even
// on the first call, and SetReference precedes Replace, so the colour is judged against the new
// reference. The same bit differs by kind: 0x020 is SetChecked for the program, Inactive for the
// adapter and Restore for the device. Bits missing from a table are ignored.
const std::vector<Bit>& OrderOf(PickerKind kind) {
  static const std::vector<Bit> program = {
      {0x020, Action::SetChecked},  {0x001, Action::Replace},        {0x200, Action::ArrowsByPosition},
      {0x002, Action::Previous},    {0x004, Action::Next},           {0x008, Action::Inactive},
      {0x040, Action::Downloading}, {0x080, Action::InstallerReady}, {0x100, Action::DownloadLook},
  };
  static const std::vector<Bit> adapter = {
      {0x080, Action::SetChecked}, {0x001, Action::Replace},       {0x002, Action::Previous},
      {0x004, Action::Next},       {0x008, Action::Clear},         {0x010, Action::UpdateRunning},
      {0x020, Action::Inactive},   {0x040, Action::Restore},
  };
  static const std::vector<Bit> device = {
      {0x080, Action::SetReference}, {0x040, Action::SetChecked}, {0x001, Action::Replace},
      {0x002, Action::Previous},     {0x004, Action::Next},       {0x008, Action::Clear},
      {0x100, Action::Inactive},     {0x010, Action::UpdateRunning}, {0x020, Action::Restore},
  };
  switch (kind) {
    case PickerKind::Program: return program;
    case PickerKind::Adapter: return adapter;
    case PickerKind::Device: break;
  }
  return device;
}

// Without `hide` the visibility field stays empty, so arrows that are shown remain visible but
// inactive.
void ArrowsOff(PickerView& view, bool hide) {
  view.leftActive = false;
  view.rightActive = false;
  if (hide) view.arrowsShown = false;
}

}  // namespace

double ProgramVersionNumber() {
  std::string digits;
  for (char c : AppVersion) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return static_cast<double>(StringToInt(digits));
}

// The channel has to match too: a 240 entry of another channel is not the running program, though
// its number is equal.
bool IsRunningProgram(const UpdateEntry& entry) {
  return VersionHundredths(entry.m_version) == VersionHundredths(ProgramVersionNumber()) && entry.m_channel == AppChannel;
}

std::string VersionText(PickerKind kind, const UpdateEntry& entry) {
  std::string text = kind == PickerKind::Program ? NumberToDottedDigits(entry.m_version)
                                                 : VersionNumberText(entry.m_version);
  if (entry.m_channel != kStable) text += entry.m_channel;
  return text;
}

PickerView VersionPicker::Apply(int mode, const std::vector<UpdateEntry>& entries) {
  PickerView view;
  for (const Bit& bit : OrderOf(m_kind)) {
    if ((mode & bit.mask) == 0) continue;
    switch (bit.action) {
      // This is never reset, not even by Clear; until it is set, Replace bits have no effect.
      case Action::SetChecked: m_checked = true; break;
      case Action::Replace:
        if (m_checked) Replace(entries, view);
        break;
      case Action::ArrowsByPosition: ArrowsByPosition(view); break;
      case Action::Previous: Step(-1, view); break;
      case Action::Next: Step(+1, view); break;
      case Action::Inactive:
        ArrowsOff(view, false);
        view.downloadActive = false;
        break;
      case Action::Clear: Clear(view); break;
      case Action::UpdateRunning:
        ArrowsOff(view, false);
        view.downloadActive = true;
        view.downloadState = DownloadState::Abort;
        break;
      case Action::Restore: Restore(view); break;
      // Unlike UpdateRunning, this leaves the button's activity alone, so program mode 0x048 gives
      // an inactive button with the abort look.
      case Action::Downloading:
        ArrowsOff(view, false);
        view.downloadState = DownloadState::Abort;
        break;
      case Action::InstallerReady: view.downloadState = DownloadState::Install; break;
      case Action::DownloadLook: view.downloadState = DownloadState::Download; break;
      case Action::SetReference:
        // An empty list keeps the old reference. Otherwise the last entry counts in the order
        // passed in, not in sorted order.
        if (!entries.empty()) {
          m_reference = UpdateEntry{};
          m_reference.m_version = entries.back().m_version;
          m_reference.m_channel = entries.back().m_channel;
        }
        break;
    }
  }
  // Done once after the last bit, so the remembered button state is the final one and not an
  // intermediate step.
  Remember(view);
  return view;
}

PickerView VersionPicker::ReapplyDownloadRule() {
  PickerView view;
  // During a download or while another column updates, the button belongs
  // to that work; an empty list has nothing to offer.
  if (m_kind != PickerKind::Program || m_entries.empty() || !m_downloadActive ||
      m_downloadState == DownloadState::Abort) {
    return view;
  }
  DownloadRule(view);
  Remember(view);
  return view;
}

// The flags are cleared even when the reapply returns an empty view, for example during a
// download, so a later step no longer finds an installer to offer.
PickerView VersionPicker::ForgetDownloadedInstallers() {
  for (UpdateEntry& entry : m_entries) entry.m_matches = false;
  return ReapplyDownloadRule();
}

void VersionPicker::Remember(const PickerView& view) {
  if (view.downloadState) m_downloadState = *view.downloadState;
  if (view.downloadActive) m_downloadActive = *view.downloadActive;
}

void VersionPicker::Replace(const std::vector<UpdateEntry>& entries, PickerView& view) {
  // Copied before the list is overwritten, since DownloadedOffer needs the old entry to find it
  // again in the new list.
  std::optional<UpdateEntry> offered;
  if (m_selected < m_entries.size()) offered = m_entries[m_selected];
  m_entries = entries;
  // Entries of equal version keep their incoming order, so the later of two counts as the newer
  // one.
  std::stable_sort(m_entries.begin(), m_entries.end(), [](const UpdateEntry& a, const UpdateEntry& b) {
    return VersionHundredths(a.m_version) < VersionHundredths(b.m_version);
  });
  m_selected = 0;
  if (m_kind != PickerKind::Adapter) m_recommended.reset();
  // Raised for an empty list as well, so that the change to an empty entry is also reported.
  if (m_kind != PickerKind::Program) view.raiseVersionEvent = true;

  if (m_entries.empty()) {
    ArrowsOff(view, true);
    view.downloadActive = false;
    view.text = kNoEntries;
    view.selected = UpdateEntry{};
    if (m_kind == PickerKind::Program) view.downloadState = DownloadState::Download;
    return;
  }

  const std::size_t last = m_entries.size() - 1;
  if (m_entries.size() == 1) {
    ArrowsOff(view, true);
    if (m_kind != PickerKind::Adapter && m_entries[0].m_channel == kStable) m_recommended = 0;
  } else {
    // For the program, 230 STABLE, 240 STABLE and 241 BETA select index 1 with both arrows active,
    // unless the previously offered entry is in the list as downloaded. The adapter selects index
    // 1 too, but records no recommendation. The device takes the last entry whatever its channel.
    switch (m_kind) {
      case PickerKind::Program:
        m_recommended = NewestStable();
        m_selected = DownloadedOffer(offered).value_or(m_recommended.value_or(last));
        break;
      case PickerKind::Adapter: m_selected = NewestStable().value_or(last); break;
      case PickerKind::Device:
        m_selected = last;
        m_recommended = last;
        break;
    }
    view.arrowsShown = true;
    view.leftActive = m_selected > 0;
    view.rightActive = m_selected < last;
  }
  ShowSelected(view, false);
  if (m_kind == PickerKind::Program) {
    DownloadRule(view);
  } else {
    // The state is not set here, so a list arriving while an update runs leaves the abort look in
    // place.
    view.downloadActive = true;
  }
}

// The index stops at both ends instead of wrapping. On an empty list nothing is changed and no
// version event is raised.
void VersionPicker::Step(int direction, PickerView& view) {
  if (m_entries.empty()) return;
  const std::size_t last = m_entries.size() - 1;
  if (direction < 0) {
    if (m_selected > 0) --m_selected;
    view.leftActive = m_selected > 0;
    view.rightActive = true;
  } else {
    if (m_selected < last) ++m_selected;
    view.leftActive = true;
    view.rightActive = m_selected < last;
  }
  ShowSelected(view, true);
  if (m_kind == PickerKind::Program) {
    DownloadRule(view);
  } else {
    view.raiseVersionEvent = true;
  }
}

// The checked flag and the reference survive, so a later Replace works without a new SetChecked
// bit.
void VersionPicker::Clear(PickerView& view) {
  m_entries.clear();
  m_selected = 0;
  m_recommended.reset();
  ArrowsOff(view, true);
  view.downloadActive = false;
  view.text = kNotChecked;
  view.selected = UpdateEntry{};
  view.raiseVersionEvent = true;
}

// Recomputes arrows and button from the kept list and selection, which are not changed, and ends
// the abort look. With fewer than two entries there is nothing to step to; a single entry can
// still be downloaded.
void VersionPicker::Restore(PickerView& view) const {
  const bool adapter = m_kind == PickerKind::Adapter;
  if (m_entries.size() < 2) {
    ArrowsOff(view, adapter);
    view.downloadActive = !m_entries.empty();
  } else {
    if (adapter) view.arrowsShown = true;
    const std::size_t last = m_entries.size() - 1;
    view.leftActive = m_selected > 0;
    view.rightActive = m_selected < last;
    view.downloadActive = true;
  }
  view.downloadState = DownloadState::Download;
}

// Applied before the step bits, so in a combined mode the values set by Step win.
void VersionPicker::ArrowsByPosition(PickerView& view) const {
  if (m_selected == 0) {
    view.leftActive = false;
    view.rightActive = true;
  } else {
    view.leftActive = true;
    view.rightActive = m_entries.empty() || m_selected < m_entries.size() - 1;
  }
}

// Needs a non-empty list, which its callers check first. The running program is tested before the
// downloaded flag, so its own version is never offered for install even if that installer is
// present.
void VersionPicker::DownloadRule(PickerView& view) const {
  const UpdateEntry& entry = m_entries[m_selected];
  if (IsRunningProgram(entry)) {
    view.downloadState = DownloadState::Download;
    view.downloadActive = false;
  } else if (entry.m_matches) {
    view.downloadState = DownloadState::Install;
    view.downloadActive = true;
  } else {
    view.downloadState = DownloadState::Download;
    view.downloadActive = true;
  }
}

bool VersionPicker::DiffersFromReference(const UpdateEntry& entry) const {
  return VersionHundredths(entry.m_version) != VersionHundredths(m_reference.m_version) ||
         entry.m_channel != m_reference.m_channel;
}

// For the device, `stepped` separates a new list from browsing. With reference 1.8 STABLE and the
// list 1.7, 1.8, 1.9, the selected 1.9 is orange; stepping to 1.8 or 1.7 gives white, and
// returning to 1.9 gives orange again. A single entry that is not STABLE has no recommendation,
// yet is orange on arrival if it differs from the reference.
bool VersionPicker::Orange(std::size_t index, bool stepped) const {
  const UpdateEntry& entry = m_entries[index];
  const bool recommended = m_recommended && *m_recommended == index;
  switch (m_kind) {
    case PickerKind::Program: return recommended && entry.m_channel == kStable && !IsRunningProgram(entry);
    case PickerKind::Adapter: return entry.m_channel != kStable;
    case PickerKind::Device: break;
  }
  return (recommended || !stepped) && DiffersFromReference(entry);
}

std::optional<std::size_t> VersionPicker::DownloadedOffer(const std::optional<UpdateEntry>& offered) const {
  if (!offered) return std::nullopt;
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const UpdateEntry& e = m_entries[i];
    // The file name, channel and version must all agree, so another downloaded entry does not take
    // over the selection.
    if (e.m_matches && e.m_fileName == offered->m_fileName && e.m_channel == offered->m_channel &&
        VersionHundredths(e.m_version) == VersionHundredths(offered->m_version)) {
      return i;
    }
  }
  return std::nullopt;
}

std::optional<std::size_t> VersionPicker::NewestStable() const {
  // The index is unsigned: testing before the decrement lets index 0 be examined and ends the loop
  // without using a wrapped value.
  for (std::size_t i = m_entries.size(); i-- > 0;) {
    if (m_entries[i].m_channel == kStable) return i;
  }
  return std::nullopt;
}

// Requires a valid selected index. The view gets a copy of the entry, so it stays usable after the
// list is replaced.
void VersionPicker::ShowSelected(PickerView& view, bool stepped) const {
  const UpdateEntry& entry = m_entries[m_selected];
  view.text = VersionText(m_kind, entry);
  view.orange = Orange(m_selected, stepped);
  view.selected = entry;
}

}  // namespace voltrane
