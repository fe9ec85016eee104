// Running the built program on a data file and console answers.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "example_series.hpp"
#include "support/support.hpp"

namespace test {

struct ProgramRun {
  RunResult run;
  std::string report;  // bytes of lorvenquastile.res ("<none>" when absent)
};

inline ProgramRun run_program(const std::string& data, const std::string& answers) {
  ScratchDir dir;
  dir.write("lorvenquastile.don", data);
  ProgramRun r;
  r.run = run_in(program_path(), dir.path(), answers);
  r.report = dir.exists("lorvenquastile.res") ? dir.read("lorvenquastile.res") : "<none>";
  return r;
}

// One value per line, "%.7g".
inline std::string data_lines(const std::vector<double>& values) {
  std::string s;
  char buf[64];
  for (double v : values) {
    std::snprintf(buf, sizeof buf, "%.7g\n", v);
    s += buf;
  }
  return s;
}

inline std::vector<double> iota_series(int n) {
  std::vector<double> v;
  for (int i = 1; i <= n; ++i) v.push_back(i);
  return v;
}

// The records of a report, without their CR LF.
inline std::vector<std::string> report_lines(const std::string& report) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(report.substr(start));
      break;
    }
    lines.push_back(report.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The first k records of a report (each ended by CR LF).
inline std::string first_records(const std::string& report, int k) {
  std::size_t end = 0;
  for (int i = 0; i < k; ++i) end = report.find("\r\n", end) + 2;
  return report.substr(0, end);
}

inline bool contains(const std::string& hay, const std::string& needle) {
  return hay.find(needle) != std::string::npos;
}

}  // namespace test
