// What the worker's request handlers work on. Everything here belongs to the
// worker thread once it runs (its owner creates it before the worker starts
// and keeps it as long as the worker); the handlers reach the interface only
// through the notifier.
#pragma once

#include <vector>

#include "core/update_entry.h"
#include "online/report_mail.h"

namespace voltrane {

class Clock;
class Device;
class Environment;
class FileInstallerSave;
class ImageDownloader;
class InstallationSettings;
class LanguageResources;
class Padrix;
class StatsQueue;
class WorkerNotifier;

struct WorkerContext {
  WorkerContext(Device& deviceModel, Padrix& adapter, WorkerNotifier& notifications, Clock& time,
                const Environment& computer, const InstallationSettings& settings)
      : device(deviceModel),
        padrix(adapter),
        notifier(notifications),
        clock(&time),
        environment(&computer),
        installation(&settings) {}

  Device& device;
  Padrix& padrix;
  WorkerNotifier& notifier;
  // The worker's clock (the one-minute wait between mails); the computer's
  // description (reports); the installation's addresses and accounts. Never
  // null; tests may point them elsewhere between requests.
  Clock* clock;
  const Environment* environment;
  const InstallationSettings* installation;
  // Read-only after start-up (texts of the interface language); may be null in tests.
  const LanguageResources* languageResources = nullptr;
  // The last downloaded update list, shared with the connection procedure.
  std::vector<UpdateEntry> updateList;
  // The downloaders (installer download request, start-up work) and the
  // queue of unsent statistics reports; not owned. Null in tests that need
  // none: a download then fails as a transfer would, and event reports and
  // scheduled sends are dropped.
  FileInstallerSave* fileInstallerSave = nullptr;
  ImageDownloader* imageDownloader = nullptr;
  StatsQueue* statsQueue = nullptr;
  // The time limits of a report mail (tests shorten them); a mail under
  // way at the close's stop goes on for at most their close time-out.
  MailTransportLimits mailLimits;
};

}  // namespace voltrane
