// voltrane-emulator: the device emulator on a pseudo-terminal.
//
// Prints the pty's slave path as the first line of standard output, then
// serves the emulated adapter and unit on real time until SIGTERM or SIGINT
// (or, with --exit-on-eof, until standard input ends). With --log the frame
// log goes to standard error when it stops.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "emulator/device_emulator.h"
#include "emulator/pty_server.h"
#include "emulator/scenario.h"
#include "platform/clock.h"

namespace {

// Written by the signal handler and passed to Serve as its stop flag. volatile sig_atomic_t is the
// type that a handler may portably store to while the interrupted code reads it.
volatile std::sig_atomic_t g_stop = 0;

// Does nothing but store the flag, since few library calls are allowed inside a signal handler;
// the log and the clean-up run in main after Serve returns.
extern "C" void OnStopSignal(int) { g_stop = 1; }

// The token list comes from ScenarioHelp, but the options and commands are spelled out by hand, so
// this text has to be changed together with main's option loop and RunCommand.
void PrintHelp() {
  std::cout << "Usage: voltrane-emulator [options]\n"
               "Plays the USB adapter and the unit behind it on a pseudo-terminal; the first\n"
               "line of output is the terminal's path. Stops on SIGTERM or SIGINT.\n\n"
               "Options:\n"
               "  --scenario TEXT     a whole scenario, comma-separated tokens (below)\n"
               "  --unit KIND         v2 | v3 | korvaline | unsupported | none\n"
               "  --type TYPE         normal | basic | advanced | expert\n"
               "  --state STATE       main | boot | damaged\n"
               "  --version X.Y       unit main-program version\n"
               "  --beta N            unit beta number\n"
               "  --KEY VALUE         any scenario key below, e.g. --adapter 0.3 --latency 2\n"
               "  --wire              57600 baud wire timing plus USB latency\n"
               "  --refuse-config     refuse the configuration mode\n"
               "  --exit-on-eof       also stop when standard input ends\n"
               "  --commands          read commands from standard input, one a line:\n"
               "                      unit SCENARIO (another unit, e.g. \"unit none\" or \"unit v2,normal,2.2\"),\n"
               "                      unplug, replug, power-loss,\n"
               "                      selector POSITION (safe, safe-semi, semi, semi-auto, auto: the lever held there),\n"
               "                      trigger PERCENT (the trigger held pulled that far, 0 released),\n"
               "                      light on | light off (too much external light on the sensors, or not),\n"
               "                      count BYTES (prints \"count BYTES: N\", the requests so far that begin\n"
               "                      with those bytes, e.g. \"count ab 04 41 ee\")\n"
               "  --log               write the frame log to standard error at the end\n"
               "  --help              this text\n\n"
               "Scenario tokens:\n"
            << voltrane::ScenarioHelp();
}

// The match is exact and case-sensitive, so "Safe" or a name with a trailing blank gives nullopt,
// which RunCommand reports as an unknown position.
std::optional<voltrane::SelectorPosition> SelectorPositionNamed(const std::string& name) {
  using voltrane::SelectorPosition;
  static const std::pair<const char*, SelectorPosition> kNames[] = {
      {"safe", SelectorPosition::kSafe},          {"safe-semi", SelectorPosition::kSafeSemi},
      {"semi", SelectorPosition::kSemi},          {"semi-auto", SelectorPosition::kSemiAuto},
      {"auto", SelectorPosition::kAuto}};
  for (const auto& [text, position] : kNames) {
    if (name == text) return position;
  }
  return std::nullopt;
}

std::optional<int> PercentIn(const std::string& text) {
  // Digits only, so signs, blanks and decimals are refused. The limit of three characters keeps
  // std::stoi from overflowing: "007" gives 7 and "100" gives 100, while "101" fails the range
  // check and "0100" the length check.
  if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  const int percent = std::stoi(text);
  if (percent > 100) return std::nullopt;
  return percent;
}

// "ab 04 41": bytes of two hex digits each, separated by blanks.
std::optional<std::vector<std::uint8_t>> HexBytesIn(const std::string& text) {
  std::vector<std::uint8_t> bytes;
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    // One bad word refuses the whole text. With exactly two hex digits assured, std::stoi cannot
    // throw and the value fits a byte: "ee" gives 238, while "4" and "0x04" are refused.
    if (word.size() != 2 || word.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
    bytes.push_back(static_cast<std::uint8_t>(std::stoi(word, nullptr, 16)));
  }
  // Blanks alone give no words. An empty prefix would count as a match for every request, so it is
  // refused here.
  if (bytes.empty()) return std::nullopt;
  return bytes;
}

// One line of --commands; a line that means nothing is reported and ignored.
void RunCommand(voltrane::DeviceEmulator& emulator, const std::string& line) {
  // Stays empty when the command was carried out; whatever text a branch puts here is printed once
  // at the end.
  std::string error;
  if (line == "unplug") {
    emulator.Unplug();
  } else if (line == "replug") {
    emulator.Replug();
  } else if (line == "power-loss") {
    emulator.UnitPowerLoss();
  } else if (line.rfind("selector ", 0) == 0) {
    // The number given to substr is the length of the prefix with its blank, here 9 for "selector
    // ". The branches below do the same, so a changed command word needs a changed number.
    const auto position = SelectorPositionNamed(line.substr(9));
    if (position) emulator.SetSelector(*position);
    else error = "unknown selector position";
  } else if (line.rfind("trigger ", 0) == 0) {
    const auto percent = PercentIn(line.substr(8));
    if (percent) emulator.SetTriggerPull(*percent);
    else error = "the pull is a percentage, 0 to 100";
  } else if (line == "light on" || line == "light off") {
    emulator.SetExternalLight(line == "light on");
  } else if (line.rfind("count ", 0) == 0) {
    const auto bytes = HexBytesIn(line.substr(6));
    // The line is echoed as typed so that a reader can pair the answer with its question, and
    // std::endl flushes it so that a program waiting on a pipe gets it at once.
    if (bytes) std::cout << line << ": " << emulator.CountRequests(*bytes) << std::endl;
    else error = "the bytes are two hex digits each, e.g. count ab 04 41 ee";
  } else if (line.rfind("unit ", 0) == 0) {
    // Parsing starts from a default Scenario, not from the one given at start-up, and the unit is
    // replaced only when the text parses.
    voltrane::Scenario unit;
    if (voltrane::ParseScenario(line.substr(5), unit, error)) emulator.ReplaceUnit(unit);
  } else {
    // A bare "selector" or "count" ends here too, because the prefixes tested above include the
    // blank.
    error = "unknown command";
  }
  // Complaints go to standard error, so standard output carries just the terminal's path and the
  // count answers.
  if (!error.empty()) std::cerr << "voltrane-emulator: \"" << line << "\": " << error << "\n";
}

}  // namespace

// Exit status: 0 after the help text, 2 for a bad option, 1 when the pseudo-terminal cannot be
// opened, otherwise whatever Serve returns.
int main(int argc, char** argv) {
  voltrane::Scenario scenario;
  bool until_eof = false;
  bool print_log = false;
  bool commands = false;
  std::string error;
  // Options are applied to one scenario in the order given, and the first bad one ends the loop.
  // The text in `error`, not the break, is what stops the program afterwards, so each break needs
  // a message to be set.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Help is printed as soon as it is reached; a bad option before it ends the loop first.
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    }
    if (arg == "--exit-on-eof") {
      until_eof = true;
      continue;
    }
    if (arg == "--log") {
      print_log = true;
      continue;
    }
    if (arg == "--commands") {
      commands = true;
      continue;
    }
    if (arg == "--wire" || arg == "--refuse-config") {
      // These two take no value: "--wire" is passed on as the bare token "wire".
      if (!voltrane::ApplyScenarioToken(arg.substr(2), scenario, error)) break;
      continue;
    }
    // Everything from here on takes a value, so an option that is the last argument is refused
    // just like one without the leading dashes.
    if (arg.rfind("--", 0) != 0 || i + 1 >= argc) {
      error = "bad option \"" + arg + "\" (see --help)";
      break;
    }
    // Advancing i consumes the value, so the loop does not look at it as an option. "--latency 2"
    // becomes the token "latency=2".
    const std::string value = argv[++i];
    const bool ok = arg == "--scenario" ? voltrane::ParseScenario(value, scenario, error)
                                        : voltrane::ApplyScenarioToken(arg.substr(2) + "=" + value, scenario, error);
    if (!ok) break;
  }
  if (!error.empty()) {
    std::cerr << "voltrane-emulator: " << error << "\n";
    return 2;
  }

  // Declared before the server that is built on it, so it is destroyed after it.
  voltrane::DeviceEmulator emulator(scenario, voltrane::SteadyClock());
  voltrane::PtyServer server(emulator);
  if (!server.Open(error)) {
    std::cerr << "voltrane-emulator: " << error << "\n";
    return 1;
  }

  // The handlers go in before the path is printed: a parent that reads the path and sends SIGTERM
  // at once still gets an orderly stop. The empty braces zero sa_flags, so SA_RESTART is not set.
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);

  // The lambda holds a reference to the emulator, which lives until main returns and so outlasts
  // Serve.
  if (commands) server.SetCommandHandler([&emulator](const std::string& line) { RunCommand(emulator, line); });
  // std::endl matters here: on a pipe the line would otherwise sit in the buffer while the parent
  // waits for it.
  std::cout << server.SlavePath() << std::endl;
  const int status = server.Serve(g_stop, until_eof);
  // Written after Serve has returned, so the log covers the whole run.
  if (print_log) std::cerr << emulator.FormatLog();
  return status;
}
