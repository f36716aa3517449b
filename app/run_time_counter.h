// The program's total running time in seconds over all runs, advanced by the
// main frame's 1 s timer and kept in the option RunTime. Interface thread.
#pragma once

#include <cstdint>
#include <string>

namespace voltrane {

class ConfigStore;

class RunTimeCounter {
 public:
  // One tick: on the first tick the counter is loaded from RunTime; returns
  // the duration text of the counter before the tick ("1d 1h 1m 1s") and
  // stores the advanced count in the store (the file is written later).
  std::string Tick(ConfigStore& store);

 private:
  bool m_loaded = false;
  std::int32_t m_seconds = 0;
};

}  // namespace voltrane
