// Failure reports: the kind and message of what failed, then the steps it left, innermost first.
#include "toolkit/failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace reports {
struct DiskFull : std::runtime_error {
  using std::runtime_error::runtime_error;
};
}  // namespace reports

namespace {

using toolkit::within;

std::string report_of(const std::function<void()>& failing) {
  try {
    failing();
  } catch (const std::exception& e) {
    return toolkit::describe_failure(e);
  }
  return "nothing failed";
}

TEST(FailureReportTest, GivesKindMessageAndTheStepsThatLedToIt) {
  struct Case {
    const char* what;
    std::function<void()> failing;
    std::string report;
  };
  for (const Case& c : std::vector<Case>{
           {"no step", [] { throw std::out_of_range("no element keyed X"); }, "std::out_of_range: no element keyed X"},
           {"own kind", [] { throw reports::DiskFull("no room"); }, "reports::DiskFull: no room"},
           {"two steps",
            [] {
              within("building the window", [] {
                within("making the element \"PY-PATH\"", [] { throw std::runtime_error("bad screen distance"); });
              });
            },
            "std::runtime_error: bad screen distance <- making the element \"PY-PATH\" <- building the window"},
           {"not a std::exception inside", [] { within("reading", [] { throw 42; }); },
            "a failure of no known kind <- reading"},
       }) {
    EXPECT_EQ(report_of(c.failing), c.report) << c.what;
  }
}

TEST(FailureReportTest, StepsPassResultsThroughAndKeepTheFailureReachable) {
  EXPECT_EQ(within("adding", [] { return 2 + 3; }), 5);
  try {
    within("outer", [] { throw reports::DiskFull("no room"); });
    FAIL() << "the failure was swallowed";
  } catch (const toolkit::FailedStep& step) {
    EXPECT_STREQ(step.what(), "outer");
    EXPECT_THROW(std::rethrow_if_nested(step), reports::DiskFull);
  }
}

}  // namespace
