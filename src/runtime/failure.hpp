// The ways a run ends before its body returns: a stop and a failure.
//
// A stop throws Stop with its stop text and whether the run is complete.
// Every stop that cuts the run short (`nrerror`, the checks, the refused
// answers of the dialogues, the printout's two stops, the Student t draw's
// refusal, the main program's stop without an AR approximation) calls
// `stop`; the one stop at the very end of a complete run, the main program's
// last statement, calls `final_stop`. The exit status tells them apart (0
// complete, 1 cut short; run.hpp). A failed input/output statement or a
// failed allocation throws Failure with the lines of its report. Only
// `run_program` (run.hpp), called from `main`, catches them; library code and
// tests that check a stop may catch Stop by type, never with `catch (...)`.
#pragma once

#include <string>
#include <utility>

namespace rt {

class Stop {
 public:
  Stop(std::string text, bool complete) : text_(std::move(text)), complete_(complete) {}
  // The stop text, written after " STOP " on standard error.
  const std::string& text() const { return text_; }
  // True for the stop at the end of a complete run, false for a run cut short.
  bool complete() const { return complete_; }

 private:
  std::string text_;
  bool complete_;
};

// Ends the run early with a stop (exit status 1): the caller never regains
// control.
[[noreturn]] void stop(std::string text);

// Ends a complete run with a stop (exit status 0): the last statement of a
// main program that has written its whole report.
[[noreturn]] void final_stop(std::string text);

class Failure {
 public:
  // `statement` is empty for failures that are not an input/output statement
  // (no memory); otherwise it is e.g. "READ(UNIT=6,...".
  Failure(std::string header, std::string reason, std::string statement)
      : header_(std::move(header)), reason_(std::move(reason)), statement_(std::move(statement)) {}
  const std::string& header() const { return header_; }
  const std::string& reason() const { return reason_; }
  const std::string& statement() const { return statement_; }

 private:
  std::string header_;
  std::string reason_;
  std::string statement_;
};

// Headers of the failure report.
inline constexpr const char* kSystemErrorHeader = "System Error:";
inline constexpr const char* kRunTimeErrorHeader = "Run-Time Error:";
// Reasons that the system's own texts fix.
inline constexpr const char* kFileNotFound = "The system cannot find the file specified.";
inline constexpr const char* kIllegalCharacter = "Illegal character in numeric input";
inline constexpr const char* kPastEndOfFile = "Attempt to read past end of file";
inline constexpr const char* kNoMemory = "Insufficient memory to allocate array";
inline constexpr const char* kAlreadyAllocated = "An allocatable array has already been allocated";
// Reasons of the openings that this system refuses itself.
inline constexpr const char* kResultsInUse = "The results file is in use by another run.";
inline constexpr const char* kResultsUnchecked =
    "The results file cannot be opened to check whether another run holds it.";
inline constexpr const char* kDataIsResults = "The data file is the results file.";
inline constexpr const char* kDataNotRegular = "The data file is not a regular file.";

// Throws the memory failure.
[[noreturn]] void memory_failure();

}  // namespace rt
