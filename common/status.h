// The one way the kit reports whether an operation outside the Win32-shaped calls worked:
// a Status (success, or a failure with one line that says what failed and why) or a
// Result<T> (a value, or the Status of why there is none). Header only and depending on
// nothing but the standard library, so that every layer, the platform one included,
// reports the same way.
//
//   Status Save(const std::string& path);
//   if (const Status saved = Save(path); !saved.ok()) Show(saved.message());
//
//   Result<Database> Read(const std::string& path);
//   Result<Database> read = Read(path);
//   if (!read.ok()) return read.status();
//   Use(*read);
#pragma once

#include <cerrno>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace brindle {

class [[nodiscard]] Status {
 public:
  // Success.
  Status() = default;

  // A failure; message is one line ("cannot write /x/y.pdb: No space left on device").
  // An empty message is still a failure.
  static Status Error(std::string message) { return Status(std::move(message)); }

  // A failure of a system call: "context: the system's text for errnum", as the C
  // library says it for errno values (strerror), the same on every platform.
  static Status SystemError(std::string_view context, int errnum) {
    std::string line(context);
    line += ": ";
    line += std::generic_category().message(errnum);
    return Status(std::move(line));
  }

  bool ok() const { return !failed_; }
  // The failure's line; empty on success.
  const std::string& message() const { return message_; }

  // This failure said inside a wider context: "context: message". Success stays success.
  Status WithContext(std::string_view context) const {
    if (!failed_) return *this;
    std::string line(context);
    line += ": ";
    line += message_;
    return Status(std::move(line));
  }

  friend bool operator==(const Status&, const Status&) = default;
  // For test output and logs: "OK" or the failure's line.
  friend std::ostream& operator<<(std::ostream& out, const Status& status) {
    return out << (status.ok() ? std::string_view("OK") : std::string_view(status.message()));
  }

 private:
  explicit Status(std::string message) : failed_(true), message_(std::move(message)) {}

  bool failed_ = false;
  std::string message_;
};

// A value, or the failure that kept it from being made. Converts implicitly from both, so
// that a function returns either `value` or `Status::Error(...)`.
template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit by design
  // Precondition: !failure.ok(); a success without a value is a programming error and is
  // turned into a failure that says so.
  Result(Status failure)  // NOLINT: implicit by design
      : status_(failure.ok() ? Status::Error("no value and no reason given")
                             : std::move(failure)) {}

  bool ok() const { return value_.has_value(); }
  // Success when ok().
  const Status& status() const { return status_; }
  const std::string& message() const { return status_.message(); }

  // Preconditions: ok().
  T& value() & { return *value_; }
  const T& value() const& { return *value_; }
  T&& value() && { return std::move(*value_); }
  T& operator*() & { return *value_; }
  const T& operator*() const& { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }

 private:
  std::optional<T> value_;
  Status status_;
};

}  // namespace brindle
