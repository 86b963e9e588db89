// The one exception hierarchy of the program. Every entry from the outside (a message, a timer
// tick, a creation step) runs inside the dispatcher of core/dispatcher.h, which catches these and
// hands them to AppException; nothing else catches them except where a handler says so.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velmora {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A call into the operating system failed. The message names the call and the system error.
class PlatformError : public Error {
 public:
  PlatformError(const std::string& call, std::uint32_t systemError)
      : Error(call + " failed (system error " + std::to_string(systemError) + ")"),
        systemError_(systemError) {}
  explicit PlatformError(const std::string& message) : Error(message) {}
  std::uint32_t SystemError() const { return systemError_; }

 private:
  std::uint32_t systemError_ = 0;
};

// The system refused the call for lack of rights (ERROR_ACCESS_DENIED), for example a file
// created in a folder the user may not write to.
class AccessDeniedError : public PlatformError {
 public:
  explicit AccessDeniedError(const std::string& call) : PlatformError(call, kAccessDenied) {}
  static constexpr std::uint32_t kAccessDenied = 5;
};

}  // namespace velmora
