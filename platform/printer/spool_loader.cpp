/*
 * Finds the printing module beside the program and keeps the function table it exports. spoolPorts
 * loads it on first need and afterwards returns the same table or the stored reason; useSpoolPorts
 * puts a table in directly. One mutex guards this shared state and is held during the load, so a
 * second caller waits for its result.
 */
#include "platform/printer/spool_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>

namespace torvik::platform {

const char kSpoolModuleName[] = "torvik-spool.so";

namespace {

std::mutex loading;
const SpoolPorts* loaded = nullptr;
std::string failure;
bool tried = false;

// The directory of the running program, ending with "/".
std::string programDirectory() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  // readlink adds no terminating zero, so the length it returned bounds the string.
  const std::string exe(path, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "./" : exe.substr(0, slash + 1);
}

void load() {
  const std::string module = programDirectory() + kSpoolModuleName;
  // Never unloaded: the ports it makes live as long as the program.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    failure = "PDF and CUPS printing need " + module + (why != nullptr ? std::string(": ") + why : "");
    return;
  }
  using Entry = const SpoolPorts* (*)();
  auto entry = reinterpret_cast<Entry>(::dlsym(handle, "torvik_spool_ports"));
  if (entry == nullptr || (loaded = entry()) == nullptr)
    failure = module + " is not TORVIK's printing module";
}

}  // namespace

const SpoolPorts* spoolPorts(std::string& why) {
  std::lock_guard<std::mutex> lock(loading);
  if (!tried && loaded == nullptr) {
    // Set before loading, so a failed load is not repeated at each call.
    tried = true;
    load();
  }
  if (loaded == nullptr) why = failure;
  return loaded;
}

void useSpoolPorts(const SpoolPorts* ports) {
  std::lock_guard<std::mutex> lock(loading);
  loaded = ports;
  // Passing null clears the flag, and the next spoolPorts call loads the module again.
  tried = ports != nullptr;
  failure.clear();
}

}  // namespace torvik::platform
