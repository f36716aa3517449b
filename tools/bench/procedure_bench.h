// The connection procedure's benchmark: the real procedure against the
// emulator on real wire timing (57600 baud, a USB latency per exchange), for
// connecting a V3 and a V2 until the first sensor poll, saving all
// settings, a 200-block unit update and an adapter update. For each it
// prints the time taken, the floor (the bytes on the wire at 5760 bytes a
// second, plus the waits and pauses the protocol mandates, plus one latency
// per exchange) and their ratio.
#pragma once

namespace voltrane {

// 0 when every workload ran to its end; 1 otherwise.
int RunProcedureBenchmark(int latencyMs);

}  // namespace voltrane
