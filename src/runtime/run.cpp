#include "runtime/run.hpp"

#include <csignal>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "runtime/failure.hpp"
#include "runtime/units.hpp"

namespace rt {

namespace {

std::string report_lines(const Failure& f) {
  std::string lines = "? " + f.header() + "\n? " + f.reason() + "\n";
  if (!f.statement().empty()) lines += "? " + f.statement() + "\n";
  return lines;
}

void to_standard_error(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// The units are closed before anything goes to standard error; a results file
// that fails to close turns the stop into that failure.
int report_stop(const std::string& text, bool complete) {
  try {
    close_all();
  } catch (const Failure& f) {
    to_standard_error(report_lines(f));
    return 255;
  }
  to_standard_error(" STOP " + text + "\n");
  return complete ? 0 : 1;
}

// A results file that fails to close while a failure is reported adds its own
// report after the first one.
int report_failure(const Failure& f) {
  std::string lines = report_lines(f);
  try {
    close_all();
  } catch (const Failure& g) {
    lines += report_lines(g);
  }
  to_standard_error(lines);
  return 255;
}

}  // namespace

int run_program(void (*body)()) {
  // A console whose reader has gone makes the write fail with EPIPE, a write
  // beyond the file-size limit with EFBIG; each is reported instead of killing
  // the process, and the results file keeps the bytes written before.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    body();
    return report_stop(" ", true);
  } catch (const Stop& s) {
    return report_stop(s.text(), s.complete());
  } catch (const Failure& f) {
    return report_failure(f);
  } catch (const std::bad_alloc&) {
    return report_failure(Failure(kRunTimeErrorHeader, kNoMemory, ""));
  } catch (const std::length_error&) {
    return report_failure(Failure(kRunTimeErrorHeader, kNoMemory, ""));
  }
}

}  // namespace rt
