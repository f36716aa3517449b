// Filling the 136 fields of one statistics report for an event report:
// the request's user data, the program, the time, the computer, the adapter
// model and the unit model with its EEPROM image. Pure: reads the models
// (worker thread, which alone touches them) and writes only the report.
#pragma once

#include <string>

namespace voltrane {

class Device;
class Environment;
class Padrix;
class StatsReport;
struct ReportRequest;

// The report's local date and time of day.
struct ReportMoment {
  std::string date;  // "%Y%m%d", eight digits
  std::string time;  // "%H%M%S", six digits
};

// The current local date and time.
ReportMoment CurrentReportMoment();

// Sets the fields of `report` (as made) by the event report's rules; every
// other field keeps the value it was made with. Cannot fail.
void FillStatsReport(StatsReport& report, const ReportRequest& request, const Device& device,
                     const Padrix& padrix, const Environment& environment, const ReportMoment& moment);

}  // namespace voltrane
