#include "common/status.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

namespace brindle {
namespace {

TEST(StatusTest, SuccessAndFailureCarryWhatTheySay) {
  EXPECT_TRUE(Status().ok());
  EXPECT_EQ(Status().message(), "");
  const Status empty = Status::Error("");
  EXPECT_FALSE(empty.ok());  // a failure even without a reason
  const Status failed = Status::Error("cannot read x");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "cannot read x");
  EXPECT_EQ(failed.WithContext("import"), Status::Error("import: cannot read x"));
  EXPECT_TRUE(Status().WithContext("import").ok());
  EXPECT_EQ(Status::SystemError("cannot write /x", ENOSPC).message(),
            "cannot write /x: No space left on device");
}

TEST(ResultTest, HoldsAValueOrTheReasonForNone) {
  Result<std::unique_ptr<int>> made = std::make_unique<int>(7);
  ASSERT_TRUE(made.ok());
  EXPECT_TRUE(made.status().ok());
  EXPECT_EQ(**made, 7);
  const std::unique_ptr<int> moved = std::move(made).value();
  EXPECT_EQ(*moved, 7);

  const Result<std::string> failed = Status::Error("no such user");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "no such user");

  // Success without a value is a caller's fault, never reported as success.
  const Result<int> none = Status();
  EXPECT_FALSE(none.ok());
  EXPECT_FALSE(none.message().empty());
}

}  // namespace
}  // namespace brindle
