// Names the calling thread, so that `top -H`, `ps -L` and a debugger tell
// the program's threads apart. The kernel keeps the first 15 characters.
// Any thread; header only, so that the libraries that need no other part
// of the platform layer (the sound player) can use it as well.
#pragma once

#include <pthread.h>

#include <string>

namespace voltrane {

inline void NameThisThread(const std::string& name) {
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace voltrane
