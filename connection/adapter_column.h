// The adapter column of the status page (and the adapter pictures of the
// bottom bar and the scheme) as the connection procedure shows it: lost,
// found, its version, and the interface locked while its firmware is
// updated. Only queues notifications; keeps no state.
//
// Worker thread only.
#pragma once

namespace voltrane {

struct ProcedureContext;

class AdapterColumn {
 public:
  explicit AdapterColumn(ProcedureContext& context) : m_context(context) {}

  // No adapter: buttons inactive, pictures off, every row grey, the
  // version picker cleared.
  void ShowLost();
  // The adapter answered: pictures on, rows lit, its version (main program
  // or bootloader), serial number and the picker's entries, buttons active
  // and the adapter edition. `mainProgram` also sets the adapter model's
  // connection state (0 main program, 1 bootloader) before the edition.
  void ShowFound(bool mainProgram);
  // The version row's value: the main program's version ("X" added when
  // the adapter offers the Regional Lock, then in yellow, else white), or
  // the bootloader text in orange.
  void ShowVersion(bool mainProgram);

  // While the adapter's firmware is written: the page tabs, the update
  // buttons and the program picker locked, the adapter picker in its
  // update look, the progress bar running.
  void LockForUpdate();
  // After the update, whatever its outcome: all of that undone, the
  // progress bar idle.
  void UnlockAfterUpdate();

 private:
  void SetTabs(bool active);

  ProcedureContext& m_context;
};

}  // namespace voltrane
