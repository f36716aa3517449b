// The connection procedure's states 2 to 7: the adapter looked for (every
// 100 ms), opened, identified and shown in its column; its main program
// goes on to the unit (state 12), its bootloader is polled every 250 ms
// until its main program answers or an update is asked for (state 7, see
// AdapterUpdate). A failed adapter command outside the update is the loss
// of the adapter (state 2, via state 9 while a unit is held as connected).
//
// Worker thread only.
#pragma once

#include "connection/adapter_column.h"
#include "connection/adapter_update.h"
#include "worker/ui_target.h"

namespace voltrane {

struct ProcedureContext;

class AdapterStates {
 public:
  explicit AdapterStates(ProcedureContext& context) : m_context(context), m_column(context), m_update(context) {}

  // One step of `state` (one of this group's states).
  void RunState(int state);

 private:
  void Disconnected();
  void NotConnected();
  void GetPcbData();
  void GetSerial();
  void WithoutSoftware();
  // The status row while looking for the adapter (the searching text in
  // white, or the not-connected text in grey) and the bottom bar's adapter
  // picture.
  void ShowSearch(bool searching, UiPicture usb);

  ProcedureContext& m_context;
  AdapterColumn m_column;
  AdapterUpdate m_update;
  // The search row and picture last shown by state 3 (-1: none since the
  // column last changed).
  int m_shownSearch = -1;
};

}  // namespace voltrane
