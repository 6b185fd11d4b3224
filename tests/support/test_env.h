// Test set-up: the headless console and the real file service over a temporary
// directory, installed as the platform services, with the console initialised.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/headless/faulty_files.h"
#include "platform/headless/headless_console.h"
#include "platform/services.h"
#include "platform/posix/posix_files.h"

namespace torvik::testing {

// A fresh temporary directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }  // ends with "/"
  std::string file(const std::string& name) const { return path_ + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

class HeadlessTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  platform::HeadlessConsole con;
  platform::PosixFiles files;
  TempDir dir;
};

// A headless test on a console of its own kind (keys as a person types them, scripted
// steps between keys), installed and initialised in place of `con`.
template <class Console>
class WithConsole : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    platform::services().console = &tty;
    console::InitConsole(console::masterRecord);
    console::ClearScreen();
  }
  void TearDown() override {
    platform::services().console = &con;
    HeadlessTest::TearDown();
  }
  Console tty;
};

// A fixture whose file service can be told to fail (disk full, refused operations).
template <class Base>
class WithFileFaults : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    platform::services().files = &faulty;
  }
  void TearDown() override {
    platform::services().files = &this->files;
    Base::TearDown();
  }
  platform::FaultyFiles faulty{this->files};
};

// A whole screen as HeadlessConsole::toString() gives it, from its lines as UTF-8 text;
// lines shorter than 80 columns are padded with blanks.
std::string screenOf(const std::vector<std::string>& lines);
// A text (such as "▀") n times over, for the lines of expected screens.
std::string repeated(const std::string& text, int n);

// The hidden lock file of a loaded SL (".NAME.KTL.lock"): there while the SL is loaded,
// so listings of what a save left behind pass over it.
bool isLockFileName(const std::string& name);

// The names in a directory, sorted.
std::vector<std::string> namesIn(const std::string& directory);

// Reads a whole file (test side, no platform service).
std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);

}  // namespace torvik::testing
