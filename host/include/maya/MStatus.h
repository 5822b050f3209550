// MStatus: the result of a host call that can fail: a code and an optional message.
#pragma once

#include <maya/MString.h>
#include <maya/MTypes.h>

#include <ostream>

class MStatus {
 public:
  using MStatusCode = MS::StatusCode;
  static constexpr MS::StatusCode kSuccess = MS::kSuccess;
  static constexpr MS::StatusCode kFailure = MS::kFailure;
  static constexpr MS::StatusCode kInsufficientMemory = MS::kInsufficientMemory;
  static constexpr MS::StatusCode kInvalidParameter = MS::kInvalidParameter;
  static constexpr MS::StatusCode kLicenseFailure = MS::kLicenseFailure;
  static constexpr MS::StatusCode kUnknownParameter = MS::kUnknownParameter;
  static constexpr MS::StatusCode kNotImplemented = MS::kNotImplemented;
  static constexpr MS::StatusCode kNotFound = MS::kNotFound;
  static constexpr MS::StatusCode kEndOfFile = MS::kEndOfFile;

  MStatus() = default;  // success
  MStatus(MS::StatusCode code) : code_(code) {}
  // A status with its own message; errorString() returns the message.
  MStatus(MS::StatusCode code, const MString& message) : code_(code), message_(message) {}

  MS::StatusCode statusCode() const { return code_; }
  // True on success.
  explicit operator bool() const { return code_ == MS::kSuccess; }
  bool error() const { return code_ != MS::kSuccess; }

  bool operator==(const MStatus& other) const { return code_ == other.code_; }
  bool operator==(MS::StatusCode code) const { return code_ == code; }
  bool operator!=(const MStatus& other) const { return code_ != other.code_; }
  bool operator!=(MS::StatusCode code) const { return code_ != code; }

  // The carried message, or the code's default text, e.g. "(kNotFound): Object not found".
  MString errorString() const;
  // Reports "prefix: errorString" (just the error string when the prefix is empty) as an error
  // message through the host's message sink.
  void perror(const char* prefix) const;
  void perror(const MString& prefix) const;

  // Back to success, without a message.
  void clear() {
    code_ = MS::kSuccess;
    message_.clear();
  }

 private:
  MS::StatusCode code_ = MS::kSuccess;
  MString message_;
};

inline bool operator==(MS::StatusCode code, const MStatus& status) { return status == code; }
inline bool operator!=(MS::StatusCode code, const MStatus& status) { return status != code; }

std::ostream& operator<<(std::ostream& os, const MStatus& status);

#define KP_MSTATUS_STR(_x) #_x
#define KP_MSTATUS_LINE(_x) KP_MSTATUS_STR(_x)

// Reports a failed status, with the file and line of the check, without leaving the function.
#define CHECK_MSTATUS(_status)                                       \
  do {                                                               \
    MStatus _kp_s = (_status);                                       \
    if (!_kp_s) {                                                    \
      _kp_s.perror(MString(__FILE__ ":" KP_MSTATUS_LINE(__LINE__))); \
    }                                                                \
  } while (0)

// Reports a failed status and returns it from the current function.
#define CHECK_MSTATUS_AND_RETURN_IT(_status)                         \
  do {                                                               \
    MStatus _kp_s = (_status);                                       \
    if (!_kp_s) {                                                    \
      _kp_s.perror(MString(__FILE__ ":" KP_MSTATUS_LINE(__LINE__))); \
      return _kp_s;                                                  \
    }                                                                \
  } while (0)

// Reports a failed status and returns the given value from the current function.
#define CHECK_MSTATUS_AND_RETURN(_status, _retval)                   \
  do {                                                               \
    MStatus _kp_s = (_status);                                       \
    if (!_kp_s) {                                                    \
      _kp_s.perror(MString(__FILE__ ":" KP_MSTATUS_LINE(__LINE__))); \
      return (_retval);                                              \
    }                                                                \
  } while (0)

// Reports "message" with the status when the status failed.
#define MCHECKERROR(_status, _message) \
  do {                                 \
    MStatus _kp_s = (_status);         \
    if (!_kp_s) {                      \
      _kp_s.perror(_message);          \
      return _kp_s;                    \
    }                                  \
  } while (0)
