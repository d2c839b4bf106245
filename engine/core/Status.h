#pragma once
// Outcome of an engine operation. Engine code never shows or logs an error:
// it returns one whose message names the file and says what to do, and the
// host (window or command line) decides how to show it.
#include <string>
#include <utility>

namespace mrv {

// A Status that nobody looks at is a failure that nobody hears of.
class [[nodiscard]] Status {
public:
    static Status success() { return Status(); }
    static Status failure(std::string message) { return Status(std::move(message)); }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& message() const { return message_; }  // UTF-8

private:
    Status() = default;
    explicit Status(std::string m) : failed_(true), message_(std::move(m)) {}
    bool failed_ = false;
    std::string message_;
};

}  // namespace mrv
