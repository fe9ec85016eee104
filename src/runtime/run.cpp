#include "runtime/run.hpp"

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "runtime/failure.hpp"
#include "runtime/units.hpp"

namespace rt {

namespace {

int report_stop(const std::string& text) {
  close_all();
  std::string line = " STOP " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  return 0;
}

int report_failure(const Failure& f) {
  close_all();
  std::string lines = "? " + f.header() + "\n? " + f.reason() + "\n";
  if (!f.statement().empty()) lines += "? " + f.statement() + "\n";
  std::fwrite(lines.data(), 1, lines.size(), stderr);
  std::fflush(stderr);
  return 255;
}

}  // namespace

int run_program(void (*body)()) {
  try {
    body();
    return report_stop(" ");
  } catch (const Stop& s) {
    return report_stop(s.text());
  } catch (const Failure& f) {
    return report_failure(f);
  } catch (const std::bad_alloc&) {
    return report_failure(Failure(kRunTimeErrorHeader, kNoMemory, ""));
  } catch (const std::length_error&) {
    return report_failure(Failure(kRunTimeErrorHeader, kNoMemory, ""));
  }
}

}  // namespace rt
