/*
 * Reads the stored running time once, then adds a second per call and writes it back.
 */
#include "app/run_time_counter.h"

#include "core/config_store.h"
#include "core/text_helpers.h"

namespace voltrane {

namespace {
constexpr int kIndexRunTime = 10;
}

std::string RunTimeCounter::Tick(ConfigStore& store) {
  if (!m_loaded) {
    m_seconds = StoredRunTimeSeconds(store.GetConfigValue(kIndexRunTime));
    m_loaded = true;
  }
  const std::string shown = SecondsToDurationString(static_cast<std::uint32_t>(m_seconds));
  // Stops at INT32_MAX, since one more step would overflow the signed count.
  if (m_seconds < INT32_MAX) ++m_seconds;
  store.SetConfigValue("RunTime", wxString::FromUTF8(IntToString(m_seconds)));
  return shown;
}

}  // namespace voltrane
