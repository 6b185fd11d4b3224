// Helpers shared by the tests of the POSIX services.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace torvik::testing {

// Runs fn in a child process and returns its result (0..255), or -1 when the child
// did not exit normally. For anything that changes process-wide state (limits, user,
// controlling terminal) and must not leak into the other tests.
inline int inChild(const std::function<int()>& fn) {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(fn() & 0xFF);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs fn as an ordinary user: root passes every permission check, so a refusal can
// only be seen from an unprivileged process. The directory must let others in.
inline int asOrdinaryUser(const std::string& directory, const std::function<int()>& fn) {
  if (::geteuid() != 0) return fn();
  ::chmod(directory.c_str(), 0777);
  return inChild([&] {
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 250;
    return fn();
  });
}

// Sets or unsets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace torvik::testing
