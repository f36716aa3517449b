// The trace names of the unit tasks (D_Task) and adapter tasks (U_Task).
#pragma once

namespace voltrane {

// "D_Task_..." for 0..57, "U_Task_..." for 0..13; "" otherwise.
const char* UnitTaskName(int task);
const char* AdapterTaskName(int task);

}  // namespace voltrane
