// The two ways a run ends early: a stop and a failure.
//
// A stop (`nrerror`, the checks, the dialogue checks, the end of the main
// program) throws Stop with its stop text. A failed input/output statement or
// a failed allocation throws Failure with the lines of its report. Only
// `run_program` (run.hpp), called from `main`, catches them; library code and
// tests that check a stop may catch Stop by type, never with `catch (...)`.
#pragma once

#include <string>
#include <utility>

namespace rt {

class Stop {
 public:
  explicit Stop(std::string text) : text_(std::move(text)) {}
  // The stop text, written after " STOP " on standard error.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// Ends the run with a stop: the caller never regains control.
[[noreturn]] void stop(std::string text);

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
inline constexpr const char* kDataIsResults = "The data file is the results file.";
inline constexpr const char* kDataNotRegular = "The data file is not a regular file.";

// Throws the memory failure.
[[noreturn]] void memory_failure();

}  // namespace rt
