/*
 * Each function builds a Stop or Failure from its arguments and throws it.
 */
#include "runtime/failure.hpp"

namespace rt {

void stop(std::string text) { throw Stop(std::move(text), false); }

void final_stop(std::string text) { throw Stop(std::move(text), true); }

void memory_failure() { throw Failure(kRunTimeErrorHeader, kNoMemory, ""); }

}  // namespace rt
