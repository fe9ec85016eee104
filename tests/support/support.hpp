// Helpers shared by the tests: capturing the output units, checking stops by
// their text, and running a built program in a scratch directory.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

#include "runtime/failure.hpp"
#include "runtime/units.hpp"

namespace test {

// Connects string streams to the results file, the console and the
// auxiliary channel for the lifetime of the object, so in-process tests can
// read what a routine wrote (Latin-1 bytes, records ending in CR LF).
class CapturedUnits {
 public:
  CapturedUnits();
  ~CapturedUnits();
  std::string results() const { return results_.str(); }
  std::string console() const { return console_.str(); }
  std::string aux() const { return aux_.str(); }
  void clear();

 private:
  std::ostringstream results_, console_, aux_;
};

// Runs `body`, which must end in a stop, and returns the stop text; records a
// test failure when it returns normally or ends otherwise.
std::string stop_text_of(const std::function<void()>& body);

#define EXPECT_STOP(statement, text) EXPECT_EQ(::test::stop_text_of([&] { statement; }), text)

// Records joined as the units write them: each followed by CR LF.
std::string records(std::initializer_list<std::string> lines);

// The Latin-1 form of a UTF-8 literal, to compare with report bytes.
std::string latin1(const std::string& utf8);

// A fresh empty directory, removed with its content at destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;

 private:
  std::string path_;
};

struct RunResult {
  int status = -1;       // exit status, or 1000 + signal number when killed
  std::string out;       // standard output
  std::string err;       // standard error
  long max_rss_kib = 0;  // the largest resident set of the program, in KiB
};

// Runs `program` with no arguments in directory `dir`, standard input taken
// from `input` (closed at its end), and waits for it. `in_child`, when given,
// runs in the child just before the program starts (to set a limit, a signal
// disposition or another standard output).
RunResult run_in(const std::string& program, const std::string& dir, const std::string& input,
                 const std::function<void()>& in_child = {});

// As run_in, with standard input fed by `feed`, which writes to the
// descriptor it is given (and may wait or run other programs meanwhile);
// the input is closed when it returns.
RunResult run_fed(const std::string& program, const std::string& dir, const std::function<void(int)>& feed,
                  const std::function<void()>& in_child = {});

// Writes all of `bytes` to descriptor fd; false when the reader has gone.
bool write_all(int fd, std::string_view bytes);

// Path of the built executable and of a probe program built beside the tests,
// found from the build directory that CTest passes in LVQ_BUILD_DIR.
std::string program_path();
std::string probe_path(const std::string& name);

}  // namespace test
