#include "runtime/failure.hpp"

namespace rt {

void stop(std::string text) { throw Stop(std::move(text)); }

void memory_failure() { throw Failure(kRunTimeErrorHeader, kNoMemory, ""); }

}  // namespace rt
