#include "platform/gui/private_fonts.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>

#include <wx/font.h>
#include <wx/log.h>
#include <wx/string.h>
#include <wx/strconv.h>

namespace voltrane {
namespace {

std::mutex g_mutex;
// Canonical paths registered successfully; fontconfig would otherwise add a
// second copy of the same face on every call.
std::set<std::string> g_registered;

std::string CanonicalPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  return resolved ? std::string(resolved.get()) : path;
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool RegisterPrivateFont(const std::string& path) {
  if (path.empty() || !IsRegularFile(path)) return false;
  const std::string key = CanonicalPath(path);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_registered.count(key) != 0) return true;
#if wxUSE_PRIVATE_FONTS
  // A font that cannot be loaded is not worth a message box: the caller
  // decides, and the texts fall back to a substitute face.
  wxLogNull no_log;
  // On GTK this adds the file to the fontconfig configuration that the
  // default Pango font map uses; fonts created afterwards can name it.
  if (!wxFont::AddPrivateFont(wxString(key.c_str(), *wxConvFileName))) return false;
  g_registered.insert(key);
  return true;
#else
  return false;
#endif
}

void UnregisterPrivateFonts() {
  // Nothing to do: the toolkit offers no removal, and the registrations
  // belong to this process only, so they end with it. The set of known
  // paths is kept so that a later registration stays idempotent.
}

}  // namespace voltrane
