#include "platform/trace.h"

#include <atomic>
#include <iostream>
#include <mutex>

namespace voltrane {

namespace {

std::atomic<bool> g_enabled{true};
std::mutex g_lock;
bool g_atLineStart = true;  // guarded by g_lock

}  // namespace

void SetTraceEnabled(bool enabled) { g_enabled = enabled; }

bool TraceEnabled() { return g_enabled; }

void Trace(std::string_view text) {
  if (!g_enabled || text.empty()) return;
  std::lock_guard<std::mutex> lock(g_lock);
  // Through std::cout, which hands every write on to the C stream (and so to
  // the file descriptor) and flushes it here.
  if (!g_atLineStart && text.front() != '\n') std::cout.put('\n');
  std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
  std::cout.flush();
  g_atLineStart = text.back() == '\n';
}

TraceLine::~TraceLine() {
  if (m_text) Trace(m_text->str());
}

}  // namespace voltrane
