/*
 * Drives the trace functions and compares what reaches standard output, character for character.
 * The tests go through a helper that captures the output from a known line start, so the expected
 * strings can show exactly where a line break was added.
 */
#include "platform/trace.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace voltrane {
namespace {

// The leading "\n" is cut off again by substr(1), which would throw on an empty capture, so
// tracing has to be on when this is called.
std::string Captured(const std::function<void()>& write) {
  testing::internal::CaptureStdout();
  Trace("\n");  // a known start: at the beginning of a line
  write();
  return testing::internal::GetCapturedStdout().substr(1);
}

TEST(Trace, EveryLineStartsOnItsOwnLine) {
  EXPECT_EQ("\nfirst\nsecond", Captured([] {
              Trace("\nfirst");
              Trace("second");
            }));
  EXPECT_EQ("curl error\nnext\n", Captured([] {
              Trace("curl error\n");
              Trace("next\n");
            }));
  EXPECT_EQ("\nvalue = >42<", Captured([] { TraceLine() << "\nvalue = >" << 42 << "<"; }));
}

TEST(Trace, OffWritesNothing) {
  EXPECT_EQ("", Captured([] {
              SetTraceEnabled(false);
              Trace("\nhidden");
              SetTraceEnabled(true);
            }));
}

TEST(Trace, LinesFromSeveralThreadsNeverMix) {
  const std::string out = Captured([] {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
      threads.emplace_back([t] {
        for (int i = 0; i < 200; ++i) TraceLine() << "\nthread " << t << " line " << i << " end";
      });
    }
    for (std::thread& thread : threads) thread.join();
  });
  // A line runs from one '\n' to the next; the last has none after it, so `end` is npos and substr
  // takes the rest.
  int lines = 0;
  std::size_t start = 0;
  while ((start = out.find('\n', start)) != std::string::npos) {
    const std::size_t end = out.find('\n', start + 1);
    const std::string line = out.substr(start + 1, end == std::string::npos ? end : end - start - 1);
    ASSERT_EQ(0u, line.find("thread ")) << line;
    ASSERT_EQ(line.size() - 4, line.rfind(" end")) << line;
    ++lines;
    start = start + 1;
  }
  EXPECT_EQ(8 * 200, lines);
}

}  // namespace
}  // namespace voltrane
