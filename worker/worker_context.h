// What the worker's request handlers work on. Everything here belongs to the
// worker thread once it runs (the frame creates it before the worker starts
// and keeps it for the program's lifetime); the handlers reach the
// interface only through the notifier.
#pragma once

#include <vector>

#include "core/update_entry.h"

namespace voltrane {

class Device;
class FileInstallerSave;
class ImageDownloader;
class LanguageResources;
class Padrix;
class WorkerNotifier;
// Report requests (report_requests.h).
class Clock;
class Environment;
class InstallationSettings;
class StatsQueue;

struct WorkerContext {
  Device& device;
  Padrix& padrix;
  WorkerNotifier& notifier;
  // Read-only after start-up (texts of the interface language); may be null in tests.
  const LanguageResources* languageResources = nullptr;
  // The last downloaded update list, shared with the connection procedure.
  std::vector<UpdateEntry> updateList;
  // The frame's downloaders (installer download request, start-up work);
  // not owned; null in tests that need none (the request then fails as a
  // transfer would).
  FileInstallerSave* fileInstallerSave = nullptr;
  ImageDownloader* imageDownloader = nullptr;
  // Report requests (report_requests.h), none owned. The queue of unsent
  // statistics reports; null: event reports and scheduled sends are
  // dropped. The computer's description; null: ProcessEnvironment(). Wall
  // time of the one-minute wait between mails; null: SteadyClock(). Mail
  // settings; null: InstallationSettings::Get().
  StatsQueue* statsQueue = nullptr;
  const Environment* environment = nullptr;
  Clock* clock = nullptr;
  const InstallationSettings* installation = nullptr;
};

}  // namespace voltrane
