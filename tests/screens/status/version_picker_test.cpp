// The three version pickers' choices, without windows: which entry each
// offers, in which colour, with which arrows and download button, for the
// mode words the worker and the arrows send.
#include "screens/status/version_picker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/version_number.h"

namespace voltrane {
namespace {

// Sends lists and mode words to a VersionPicker and checks the PickerView that each Apply returns;
// an empty optional there means the call leaves that part of the display as it was. The picker
// keeps its list, selection, reference and download state between calls, so the order of calls
// within a test matters. A list sent before the picker counts as checked is ignored, hence the
// helper that sets that mark first. Bits 0x001, 0x002 and 0x004 replace, step left and step right
// in each kind, while higher bits differ: 0x080 marks the adapter list as checked but gives the
// device its reference.
UpdateEntry Entry(double version, const std::string& channel = "STABLE", bool matches = false) {
  UpdateEntry e;
  e.m_version = version;
  e.m_channel = channel;
  e.m_kind = "X";
  // The name holds the version in hundredths and the channel, so 1.8 stable gives file_180STABLE
  // and the beta of the same number gets another name. The matches flag is left out: it is the
  // same file, downloaded or not.
  e.m_fileName = "file_" + std::to_string(VersionHundredths(version)) + channel;
  e.m_matches = matches;
  return e;
}

// A picker whose list counts as checked.
VersionPicker Checked(PickerKind kind) {
  VersionPicker picker(kind);
  // The set-checked bit differs by kind. The wrong one would do something else: 0x040 starts a
  // download in the program picker and ends an update in the adapter picker.
  const int checkedBit = kind == PickerKind::Program ? 0x020 : kind == PickerKind::Adapter ? 0x080 : 0x040;
  // Without 0x001 the empty list replaces nothing; this call sets the mark and no more.
  picker.Apply(checkedBit, {});
  return picker;
}

TEST(ProgramVersion, ComparesWithoutFloatingPointNoise) {
  // The program cases below rely on this number: a stable entry of 240 counts as the running
  // program, which makes it white with nothing to download. A new program version means new
  // numbers there too.
  EXPECT_EQ(ProgramVersionNumber(), 240);
  EXPECT_TRUE(IsRunningProgram(Entry(240.0000000001)));
  // The channel counts as well as the number, so a beta numbered 240 is another program.
  EXPECT_FALSE(IsRunningProgram(Entry(240, "BETA")));
}

TEST(VersionText, FormsOfTheThreeColumns) {
  // Program versions are whole numbers read digit by digit, 241 as 2.4.1. Adapter and device
  // versions are decimals that keep at least one decimal place, so 2 reads 2.0. A beta channel is
  // appended without a space, and STABLE is left out.
  EXPECT_EQ(VersionText(PickerKind::Program, Entry(240)), "2.4.0");
  EXPECT_EQ(VersionText(PickerKind::Program, Entry(241, "BETA")), "2.4.1BETA");
  EXPECT_EQ(VersionText(PickerKind::Adapter, Entry(1.8)), "1.8");
  EXPECT_EQ(VersionText(PickerKind::Device, Entry(2, "BETA")), "2.0BETA");
}

TEST(VersionPicker, UncheckedListIgnoresReplacing) {
  for (PickerKind kind : {PickerKind::Program, PickerKind::Adapter, PickerKind::Device}) {
    VersionPicker picker(kind);
    // The replace bit alone must neither store the list nor touch the display.
    const PickerView view = picker.Apply(0x001, {Entry(1.8)});
    EXPECT_FALSE(view.text.has_value());
    EXPECT_FALSE(view.downloadActive.has_value());
    EXPECT_FALSE(view.raiseVersionEvent);
    EXPECT_TRUE(picker.Entries().empty());
  }
  // The set-checked bit of the same call lets the replace run.
  VersionPicker program(PickerKind::Program);
  // 0x021 is 0x020 and 0x001 together, so the checked mark has to be set before the replace is
  // handled. The adapter's 0x081 below depends on the same order.
  EXPECT_EQ(program.Apply(0x021, {Entry(250)}).text, "2.5.0");
  VersionPicker adapter(PickerKind::Adapter);
  EXPECT_EQ(adapter.Apply(0x081, {Entry(1.8)}).text, "1.8");
}

// Program lists: which entry is offered and how.
struct ProgramCase {
  const char* name;
  std::vector<UpdateEntry> list;
  std::string text;
  // True when the offered entry is the newest stable one and is not the running program.
  bool orange;
  bool arrowsShown;
  bool left;
  bool right;
  bool downloadActive;
  DownloadState state;
};

TEST(VersionPicker, ProgramReplacing) {
  // A replace sorts the list and offers the newest stable entry, or the newest of all if none is
  // stable. In the first case 2.5.0 lands at index 0 and 2.5.1BETA at index 1, so the offer has
  // nothing to its left and one entry to its right.
  const ProgramCase cases[] = {
      {"newest beta, older stable: the stable one, orange",
       {Entry(251, "BETA"), Entry(250)}, "2.5.0", true, true, false, true, true, DownloadState::Download},
      {"no stable entry: the newest, white",
       {Entry(250, "BETA"), Entry(252, "BETA")}, "2.5.2BETA", false, true, true, false, true,
       DownloadState::Download},
      {"no stable entry, newest downloaded: install look",
       {Entry(250, "BETA"), Entry(252, "BETA", true)}, "2.5.2BETA", false, true, true, false, true,
       DownloadState::Install},
      {"newest stable is the running program: white, nothing to download",
       {Entry(230), Entry(240), Entry(241, "BETA")}, "2.4.0", false, true, true, true, false,
       DownloadState::Download},
      {"one stable entry", {Entry(250)}, "2.5.0", true, false, false, false, true, DownloadState::Download},
      {"one beta entry", {Entry(250, "BETA")}, "2.5.0BETA", false, false, false, false, true,
       DownloadState::Download},
      {"one entry, the running program", {Entry(240)}, "2.4.0", false, false, false, false, false,
       DownloadState::Download},
  };
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh picker for each case, because a selection or install state left from the case before
    // could change the offer.
    VersionPicker picker = Checked(PickerKind::Program);
    const PickerView view = picker.Apply(0x001, c.list);
    EXPECT_EQ(view.text, c.text);
    EXPECT_EQ(view.orange, c.orange);
    EXPECT_EQ(view.arrowsShown, c.arrowsShown);
    EXPECT_EQ(view.leftActive, c.left);
    EXPECT_EQ(view.rightActive, c.right);
    EXPECT_EQ(view.downloadActive, c.downloadActive);
    EXPECT_EQ(view.downloadState, c.state);
    // ASSERT, since the next line dereferences the optional. A failure here leaves the whole test,
    // so the cases after it do not run.
    ASSERT_TRUE(view.selected.has_value());
    EXPECT_EQ(VersionText(PickerKind::Program, *view.selected), c.text);
    EXPECT_FALSE(view.raiseVersionEvent);
  }
}

TEST(VersionPicker, ProgramEmptyListAfterCheck) {
  VersionPicker picker = Checked(PickerKind::Program);
  // The downloaded entry puts the picker in the install state first, so that the check for
  // Download below proves a reset.
  picker.Apply(0x001, {Entry(250, "STABLE", true)});
  const PickerView view = picker.Apply(0x001, {});
  EXPECT_EQ(view.text, "N/A");
  EXPECT_FALSE(view.orange.has_value());  // the colour stays as it was
  EXPECT_EQ(view.arrowsShown, false);
  EXPECT_EQ(view.downloadActive, false);
  EXPECT_EQ(view.downloadState, DownloadState::Download);
  // The selection is reported as a blank entry, not as an empty optional, which would mean
  // unchanged.
  EXPECT_EQ(view.selected, UpdateEntry{});
}

TEST(VersionPicker, ProgramSteppingToBetaAndBack) {
  VersionPicker picker = Checked(PickerKind::Program);
  picker.Apply(0x001, {Entry(251, "BETA"), Entry(240), Entry(230)});
  EXPECT_EQ(picker.Selected(), 1u);  // sorted: 2.3.0, 2.4.0, 2.5.1BETA

  // Bit 0x004 steps towards the newer entries. The list argument has no part in a step, so it is
  // empty.
  PickerView view = picker.Apply(0x004, {});
  EXPECT_EQ(view.text, "2.5.1BETA");
  EXPECT_EQ(view.orange, false);
  EXPECT_EQ(view.leftActive, true);
  EXPECT_EQ(view.rightActive, false);
  EXPECT_EQ(view.downloadActive, true);  // not the running program any more

  view = picker.Apply(0x004, {});  // at the end: the index stays
  EXPECT_EQ(picker.Selected(), 2u);
  EXPECT_EQ(view.text, "2.5.1BETA");

  // Two steps left from index 2 reach index 0; the view of the first one is not looked at.
  picker.Apply(0x002, {});
  view = picker.Apply(0x002, {});
  EXPECT_EQ(view.text, "2.3.0");
  EXPECT_EQ(view.orange, false);  // not the recommended one
  EXPECT_EQ(view.leftActive, false);
  EXPECT_EQ(view.rightActive, true);
  view = picker.Apply(0x002, {});
  EXPECT_EQ(picker.Selected(), 0u);
  EXPECT_EQ(view.text, "2.3.0");
}

TEST(VersionPicker, ProgramStepToRecommendedIsOrangeAgain) {
  VersionPicker picker = Checked(PickerKind::Program);
  // 2.5.0 is recommended at index 0. The step right shows the beta in white, and the step left
  // must work the colour out anew.
  picker.Apply(0x001, {Entry(250), Entry(260, "BETA")});
  EXPECT_EQ(picker.Apply(0x004, {}).orange, false);
  EXPECT_EQ(picker.Apply(0x002, {}).orange, true);
}

TEST(VersionPicker, ProgramDownloadCycle) {
  // As the worker sends it: check, download, downloaded with the right digest.
  VersionPicker picker(PickerKind::Program);
  picker.Apply(0x020, {});
  picker.Apply(0x001, {Entry(250)});
  // While the download runs both arrows are inactive, so the selection cannot be stepped away from
  // the entry being fetched.
  PickerView view = picker.Apply(0x040, {});
  EXPECT_EQ(view.downloadState, DownloadState::Abort);
  EXPECT_FALSE(view.downloadActive.has_value());  // stays active: a click aborts
  EXPECT_EQ(view.leftActive, false);
  EXPECT_EQ(view.rightActive, false);

  // The install look comes with the finished bit, before the list is sent again; the replace that
  // follows must keep it.
  EXPECT_EQ(picker.Apply(0x080, {}).downloadState, DownloadState::Install);
  view = picker.Apply(0x001, {Entry(250, "STABLE", true)});
  EXPECT_EQ(view.downloadState, DownloadState::Install);
  EXPECT_EQ(view.downloadActive, true);
  view = picker.Apply(0x200, {});
  EXPECT_EQ(view.leftActive, false);
  EXPECT_EQ(view.rightActive, true);

  // A failed download: the download look again.
  EXPECT_EQ(picker.Apply(0x100, {}).downloadState, DownloadState::Download);
  // For the program 0x008 makes the button and the arrows inactive, whereas for the adapter and
  // the device it means that the list is lost.
  view = picker.Apply(0x008, {});
  EXPECT_EQ(view.downloadActive, false);
  EXPECT_EQ(view.leftActive, false);
}

TEST(VersionPicker, ProgramDownloadedOlderEntryStaysOfferedForInstalling) {
  // The user steps back from the recommended 2.5.1 to 2.5.0 and downloads
  // it; the worker then sends the list again with 2.5.0's installer there.
  VersionPicker picker(PickerKind::Program);
  picker.Apply(0x020, {});
  picker.Apply(0x001, {Entry(250), Entry(251)});
  // From 2.5.1 at index 1 to 2.5.0 at index 0. The picker has to remember this choice through the
  // later replace.
  picker.Apply(0x002, {});
  picker.Apply(0x040, {});
  picker.Apply(0x080, {});
  PickerView view = picker.Apply(0x001, {Entry(250, "STABLE", true), Entry(251)});
  // The newest stable rule alone would give 2.5.1 here. The entry selected before wins because its
  // installer is now marked as downloaded.
  EXPECT_EQ(view.text, "2.5.0");
  EXPECT_EQ(view.downloadState, DownloadState::Install);
  EXPECT_EQ(view.leftActive, false);
  EXPECT_EQ(view.rightActive, true);

  // A list without that installer downloaded offers the recommended entry.
  view = picker.Apply(0x001, {Entry(250), Entry(251)});
  EXPECT_EQ(view.text, "2.5.1");
  EXPECT_EQ(view.downloadState, DownloadState::Download);
}

TEST(VersionPicker, ProgramInstallStateForgottenWhenInstallerIsGone) {
  VersionPicker picker = Checked(PickerKind::Program);
  picker.Apply(0x001, {Entry(250, "STABLE", true)});
  // ASSERT, because without the install state at the start the rest of the test would prove
  // nothing.
  ASSERT_EQ(picker.State(), DownloadState::Install);
  const PickerView view = picker.ForgetDownloadedInstallers();
  EXPECT_EQ(view.downloadState, DownloadState::Download);
  EXPECT_EQ(view.downloadActive, true);
  // Stepping away and back does not bring the stale install look back.
  picker.Apply(0x004, {});
  // With one entry both steps stay at index 0 but still report a state, so the downloaded mark has
  // to be gone from the stored entry too.
  EXPECT_EQ(picker.Apply(0x002, {}).downloadState, DownloadState::Download);
}

TEST(VersionPicker, ProgramRuleLeavesARunningDownloadAlone) {
  VersionPicker picker = Checked(PickerKind::Program);
  picker.Apply(0x001, {Entry(250)});
  picker.Apply(0x040, {});
  // An empty optional means the rule leaves the abort look of the running download in place.
  EXPECT_FALSE(picker.ReapplyDownloadRule().downloadState.has_value());
  // 0x100 ends the download and 0x008 makes the column inactive in one call. The rule must not
  // make the button active again after that.
  picker.Apply(0x100 | 0x008, {});  // another column updates: inactive
  EXPECT_FALSE(picker.ReapplyDownloadRule().downloadActive.has_value());
}

// Adapter: stable entries white, all others orange, whatever is installed.
TEST(VersionPicker, AdapterReplacingAndStepping) {
  VersionPicker picker = Checked(PickerKind::Adapter);
  // Sorted as 1.7, 1.8, 1.9BETA, the offer is the newest stable entry at index 1, so both arrows
  // have somewhere to go.
  PickerView view = picker.Apply(0x001, {Entry(1.9, "BETA"), Entry(1.7), Entry(1.8)});
  EXPECT_EQ(view.text, "1.8");
  EXPECT_EQ(view.orange, false);
  EXPECT_EQ(view.arrowsShown, true);
  EXPECT_EQ(view.leftActive, true);
  EXPECT_EQ(view.rightActive, true);
  EXPECT_EQ(view.downloadActive, true);
  EXPECT_TRUE(view.raiseVersionEvent);
  // Comparing doubles exactly works here because the stored value comes unchanged from the same
  // literal.
  EXPECT_EQ(view.selected->m_version, 1.8);

  view = picker.Apply(0x004, {});
  EXPECT_EQ(view.text, "1.9BETA");
  EXPECT_EQ(view.orange, true);
  EXPECT_FALSE(view.downloadActive.has_value());  // steps leave the button alone
  EXPECT_TRUE(view.raiseVersionEvent);
  view = picker.Apply(0x004, {});  // at the end: same entry, event again
  EXPECT_EQ(view.text, "1.9BETA");
  EXPECT_TRUE(view.raiseVersionEvent);

  view = picker.Apply(0x001, {Entry(2.0, "BETA")});
  EXPECT_EQ(view.orange, true);
  EXPECT_EQ(view.arrowsShown, false);
  EXPECT_EQ(view.downloadActive, true);
}

TEST(VersionPicker, AdapterLostAndBack) {
  VersionPicker picker = Checked(PickerKind::Adapter);
  picker.Apply(0x001, {Entry(1.7), Entry(1.8)});
  PickerView view = picker.Apply(0x008, {});
  EXPECT_EQ(view.text, "Not checked");
  EXPECT_EQ(view.arrowsShown, false);
  EXPECT_EQ(view.downloadActive, false);
  EXPECT_EQ(view.selected, UpdateEntry{});
  // The event goes out with the blank entry, so whoever listens hears that the earlier selection
  // no longer holds.
  EXPECT_TRUE(view.raiseVersionEvent);
  EXPECT_TRUE(picker.Checked());  // the next list fills it again
  EXPECT_EQ(picker.Apply(0x001, {Entry(1.8)}).text, "1.8");
}

TEST(VersionPicker, AdapterUpdateRunsAndEnds) {
  VersionPicker picker = Checked(PickerKind::Adapter);
  picker.Apply(0x001, {Entry(1.6), Entry(1.7), Entry(1.8)});
  picker.Apply(0x002, {});  // the middle one
  PickerView view = picker.Apply(0x010, {});
  EXPECT_EQ(view.downloadState, DownloadState::Abort);
  EXPECT_EQ(view.downloadActive, true);
  EXPECT_EQ(view.leftActive, false);
  // The end of the update works the arrows out from the kept selection: index 1 of three has a
  // neighbour on both sides.
  view = picker.Apply(0x040, {});
  EXPECT_EQ(view.downloadState, DownloadState::Download);
  EXPECT_EQ(view.arrowsShown, true);
  EXPECT_EQ(view.leftActive, true);
  EXPECT_EQ(view.rightActive, true);
  EXPECT_EQ(view.downloadActive, true);

  VersionPicker empty = Checked(PickerKind::Adapter);
  // The same end bit on a picker without entries must not bring arrows or button to life.
  view = empty.Apply(0x040, {});
  EXPECT_EQ(view.arrowsShown, false);
  EXPECT_EQ(view.downloadActive, false);
  view = picker.Apply(0x020, {});
  EXPECT_EQ(view.downloadActive, false);
  EXPECT_EQ(view.rightActive, false);
}

// Unit: the newest entry always, orange when the unit does not run it.
struct DeviceCase {
  const char* name;
  // The firmware the unit runs, as number and channel; version 0 stands for one not read.
  UpdateEntry reference;
  std::vector<UpdateEntry> list;
  std::string text;
  bool orange;
};

TEST(VersionPicker, DeviceReplacingAgainstTheRunningFirmware) {
  // Orange means that the newest entry differs from the reference in number or channel. In the
  // last case 0.1 + 0.2 is not exactly the double 0.3, yet both come to 30 hundredths and count as
  // equal.
  const DeviceCase cases[] = {
      {"newer firmware", Entry(1.7), {Entry(1.7), Entry(1.8)}, "1.8", true},
      {"newest is beta", Entry(1.8), {Entry(1.8), Entry(1.9, "BETA")}, "1.9BETA", true},
      {"runs the newest", Entry(1.8), {Entry(1.7), Entry(1.8)}, "1.8", false},
      {"same number, runs the beta", Entry(1.8, "BETA"), {Entry(1.8)}, "1.8", true},
      {"version not read", Entry(0), {Entry(1.8)}, "1.8", true},
      {"tenths, not doubles", Entry(0.1 + 0.2), {Entry(0.3)}, "0.3", false},
  };
  for (const DeviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    VersionPicker picker = Checked(PickerKind::Device);
    // The reference goes in before the list, since the replace works out the colour against it.
    picker.Apply(0x080, {c.reference});
    const PickerView view = picker.Apply(0x001, c.list);
    EXPECT_EQ(view.text, c.text);
    EXPECT_EQ(view.orange, c.orange);
    // The button is active even when the unit already runs the offered version.
    EXPECT_EQ(view.downloadActive, true);
    EXPECT_TRUE(view.raiseVersionEvent);
  }
}

TEST(VersionPicker, DeviceReferenceComesBeforeTheReplaceOfTheSameCall) {
  VersionPicker picker = Checked(PickerKind::Device);
  picker.Apply(0x080, {Entry(1.5)});
  // The last given entry becomes the reference, then the list is replaced.
  const PickerView view = picker.Apply(0x080 | 0x001, {Entry(1.8)});
  EXPECT_EQ(VersionHundredths(picker.Reference().m_version), 180);
  // White shows the order: 1.8 was compared with the new reference 1.8. Against the old 1.5 it
  // would be orange.
  EXPECT_EQ(view.orange, false);
}

// Versions with two minor digits are versions of their own: 2.15 is
// neither 2.1 nor 2.2, and reads as it is written.
TEST(VersionPicker, DeviceComparesVersionsInHundredths) {
  // Orange asks for a difference, not for something newer: a unit running 2.2 that is offered 2.15
  // gets orange too.
  const struct {
    double running;
    double offered;
    const char* text;
    bool orange;
  } rows[] = {
      {2.15, 2.2, "2.2", true},   {2.2, 2.15, "2.15", true}, {2.15, 2.15, "2.15", false},
      {2.05, 2.1, "2.1", true},   {2.1, 2.05, "2.05", true}, {1.75, 1.8, "1.8", true},
      {1.65, 1.7, "1.7", true},   {1.8, 1.8, "1.8", false},
  };
  for (const auto& row : rows) {
    VersionPicker picker = Checked(PickerKind::Device);
    picker.Apply(0x080, {Entry(row.running)});
    const PickerView view = picker.Apply(0x001, {Entry(row.offered)});
    EXPECT_EQ(view.text, row.text) << row.running << " -> " << row.offered;
    EXPECT_EQ(view.orange, row.orange) << row.running << " -> " << row.offered;
  }

  VersionPicker picker = Checked(PickerKind::Device);
  // Given newest first, the list is sorted to 2.1, 2.15, 2.2, and the offer starts at the right
  // end.
  PickerView view = picker.Apply(0x001, {Entry(2.2), Entry(2.15), Entry(2.1)});
  EXPECT_EQ(view.text, "2.2");
  view = picker.Apply(0x002, {});
  EXPECT_EQ(view.text, "2.15") << "sorted between 2.1 and 2.2";
  view = picker.Apply(0x002, {});
  EXPECT_EQ(view.text, "2.1");
}

TEST(VersionPicker, DeviceSteppedOlderEntryIsWhite) {
  VersionPicker picker = Checked(PickerKind::Device);
  picker.Apply(0x080, {Entry(1.5)});
  PickerView view = picker.Apply(0x001, {Entry(1.6), Entry(1.7), Entry(1.8)});
  EXPECT_EQ(view.orange, true);
  EXPECT_EQ(view.leftActive, true);
  EXPECT_EQ(view.rightActive, false);
  view = picker.Apply(0x002, {});
  EXPECT_EQ(view.text, "1.7");
  // 1.7 differs from the running 1.5 as well, but it is not the newest entry, so it stays white.
  EXPECT_EQ(view.orange, false);
  EXPECT_TRUE(view.raiseVersionEvent);
  view = picker.Apply(0x004, {});
  EXPECT_EQ(view.orange, true);
}

TEST(VersionPicker, DeviceReferenceAndStepsOnEmptyListChangeNothing) {
  VersionPicker picker = Checked(PickerKind::Device);
  picker.Apply(0x080, {Entry(1.7)});
  // A reference bit with no entry has nothing to take, and the earlier 1.7 must survive.
  picker.Apply(0x080, {});
  EXPECT_EQ(VersionHundredths(picker.Reference().m_version), 170);
  // Both step bits at once on an empty list: the index must not move, and no event may go out.
  const PickerView view = picker.Apply(0x002 | 0x004, {});
  EXPECT_FALSE(view.text.has_value());
  EXPECT_FALSE(view.leftActive.has_value());
  EXPECT_FALSE(view.raiseVersionEvent);
}

TEST(VersionPicker, DeviceUpdateRunsAndEnds) {
  VersionPicker picker = Checked(PickerKind::Device);
  picker.Apply(0x001, {Entry(1.7), Entry(1.8)});
  PickerView view = picker.Apply(0x010, {});
  EXPECT_EQ(view.downloadState, DownloadState::Abort);
  EXPECT_EQ(view.downloadActive, true);
  // 0x020 ends the device's update, where the adapter uses 0x040. Index 1 of two then leaves just
  // the left arrow active.
  view = picker.Apply(0x020, {});
  EXPECT_EQ(view.downloadState, DownloadState::Download);
  EXPECT_FALSE(view.arrowsShown.has_value());  // the unit's restore keeps visibility
  EXPECT_EQ(view.leftActive, true);
  EXPECT_EQ(view.rightActive, false);
  view = picker.Apply(0x100, {});
  EXPECT_EQ(view.downloadActive, false);
  view = picker.Apply(0x008, {});
  EXPECT_EQ(view.text, "Not checked");
  EXPECT_FALSE(picker.Recommended().has_value());
}

TEST(VersionPicker, HoldsMoreEntriesThanAByteCounts) {
  std::vector<UpdateEntry> list;
  // All entries are betas, so the newest is offered: 30.0 at index 299. A count kept in one byte
  // would wrap to 300 - 256 = 44.
  for (int i = 1; i <= 300; ++i) list.push_back(Entry(i / 10.0, "BETA"));
  VersionPicker picker = Checked(PickerKind::Adapter);
  EXPECT_EQ(picker.Apply(0x001, list).text, "30.0BETA");
  EXPECT_EQ(picker.Selected(), 299u);
  for (int i = 0; i < 299; ++i) picker.Apply(0x002, {});
  EXPECT_EQ(picker.Selected(), 0u);
  // One more step at index 0 stays there instead of wrapping round to the last entry.
  EXPECT_EQ(picker.Apply(0x002, {}).text, "0.1BETA");
}

}  // namespace
}  // namespace voltrane
