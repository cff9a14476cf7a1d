// The main of the window tests. The output pane takes over standard output,
// so test results are printed to a copy of the terminal's stream made first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

namespace {

FILE* results = nullptr;

class ResultPrinter : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& info) override {
    std::fprintf(results, "[ RUN      ] %s.%s\n", info.test_suite_name(), info.name());
  }
  void OnTestPartResult(const testing::TestPartResult& part) override {
    if (part.failed())
      std::fprintf(results, "%s:%d: Failure\n%s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                   part.message());
  }
  void OnTestEnd(const testing::TestInfo& info) override {
    std::fprintf(results, "[ %s ] %s.%s (%lld ms)\n", info.result()->Passed() ? "      OK" : " FAILED ",
                 info.test_suite_name(), info.name(), static_cast<long long>(info.result()->elapsed_time()));
  }
};

}  // namespace

int main(int argc, char** argv) {
  results = fdopen(dup(1), "w");
  std::setvbuf(results, nullptr, _IONBF, 0);
  testing::InitGoogleTest(&argc, argv);
  auto& listeners = testing::UnitTest::GetInstance()->listeners();
  if (!testing::GTEST_FLAG(list_tests)) {
    delete listeners.Release(listeners.default_result_printer());
    listeners.Append(new ResultPrinter);
  }
  return RUN_ALL_TESTS();
}
