// Tests of the start-up query for the host's preferred text encoding.
#include "collectinfomation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using vesmora::collectinfomation;

// Sets the locale variables for one test and puts the old values back.
class LocaleEnvironment : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (saved_[i]) {
        ::setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }

 private:
  inline static const std::vector<const char*> kNames = {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"};
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(LocaleEnvironment, CLocaleCountsAsUtf8) {
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(collectinfomation().language_code, "UTF-8");
}

TEST_F(LocaleEnvironment, Utf8LocaleGivesUtf8) {
  ::setenv("LANG", "C.UTF-8", 1);
  EXPECT_EQ(collectinfomation().language_code, "UTF-8");
}

TEST_F(LocaleEnvironment, UnknownLocaleFallsBackToTheCLocale) {
  ::setenv("LANG", "xx_NOWHERE.NOSUCHCODESET", 1);
  EXPECT_EQ(collectinfomation().language_code, "UTF-8");
}

// A locale compiled for the test shows the query reads the user's codeset,
// and that LC_ALL outranks LANG.
TEST_F(LocaleEnvironment, GivesTheCodesetOfTheUsersLocale) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vesmora_locales_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string command = "localedef -c -i POSIX -f ISO-8859-1 '" + (dir / "xx_XX.ISO-8859-1").string() +
                              "' >/dev/null 2>&1";
  [[maybe_unused]] const int localedef_status = std::system(command.c_str());  // it warns, and says 1, on a bare POSIX source
  if (!std::filesystem::exists(dir / "xx_XX.ISO-8859-1" / "LC_CTYPE")) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "localedef could not build a test locale";
  }
  ::setenv("LOCPATH", dir.c_str(), 1);
  ::setenv("LANG", "C.UTF-8", 1);
  ::setenv("LC_ALL", "xx_XX.ISO-8859-1", 1);
  std::string code;
  {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler glibc_leaks_under_locpath;  // inside newlocale, not ours
#endif
    code = collectinfomation().language_code;
  }
  std::filesystem::remove_all(dir);
  EXPECT_EQ(code, "ISO-8859-1");
}

TEST_F(LocaleEnvironment, LeavesTheProcessLocaleAsItWas) {
  ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
  ::setenv("LC_ALL", "C.UTF-8", 1);
  collectinfomation();
  EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

}  // namespace
