// Default names and entry texts of the data and module lists, in both path flavours.
#include "entries.h"

#include <gtest/gtest.h>

#include <string>

namespace vesmora {
namespace {

// The split is purely textual and takes no flavour: a path ending in a slash gives an empty name,
// and a backslash is an ordinary character even in a Windows path.
TEST(DefaultEntryName, IsWhatFollowsTheLastSlash) {
  struct Case {
    const char* dialog_path;
    const char* expected;
  };
  for (const Case& c : {
           Case{"C:/work/assets/logo.png", "logo.png"},
           Case{"/home/me/My Files/read me.txt", "read me.txt"},
           Case{"logo.png", "logo.png"},     // no "/": the whole text
           Case{"C:\\a\\b.txt", "C:\\a\\b.txt"},  // only "/" divides
           Case{"C:/", ""},                  // a drive's root
           Case{"/", ""},
           Case{"/data/assets", "assets"},
           Case{"", ""},
       }) {
    // The streamed path tells which case failed, since all of them share this one line.
    EXPECT_EQ(default_entry_name(c.dialog_path), c.expected) << c.dialog_path;
  }
}

// One row of the table below: the arguments of a call, the function to call and the text it must
// return.
struct EntryCase {
  const char* name;
  // File and directory entries have the same signature, so a pointer lets one test body run both.
  std::string (*make)(std::string_view, std::string_view, std::string_view, PathFlavour);
  PathFlavour flavour;
  const char* path;
  const char* entry_name;
  const char* current_dir;
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes.
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class PathEntry : public testing::TestWithParam<EntryCase> {};

// The path is made absolute and native, while the entry name passes through untouched, blanks and
// slashes included.
TEST_P(PathEntry, JoinsPrefixNativeAbsolutePathAndNameAsTyped) {
  const EntryCase& c = GetParam();
  EXPECT_EQ(c.make(c.path, c.entry_name, c.current_dir, c.flavour), c.expected);
}

constexpr PathFlavour win = PathFlavour::windows, posix = PathFlavour::posix;

// The flavour is an argument, so both sets of rules run on either host. In
// file_posix_relative_below_current_dir, "assets/logo.png" is joined to "/home/me"; in
// file_windows the path is absolute already, so "D:\elsewhere" leaves no trace. The name field
// becomes part of the test's name, so it must be unique here and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    BothFlavours, PathEntry,
    testing::Values(
        EntryCase{"file_windows", data_file_entry, win, "C:/work/assets/logo.png", "logo.png", "D:\\elsewhere",
                  "--include-data-files=C:\\work\\assets\\logo.png=logo.png"},
        EntryCase{"file_windows_blanks_kept", data_file_entry, win, "C:/My Files/a b.txt", "  a b  ", "C:\\work",
                  "--include-data-files=C:\\My Files\\a b.txt=  a b  "},
        EntryCase{"file_posix", data_file_entry, posix, "/srv/assets/logo.png", "img/logo.png", "/home/me",
                  "--include-data-files=/srv/assets/logo.png=img/logo.png"},
        EntryCase{"file_posix_relative_below_current_dir", data_file_entry, posix, "assets/logo.png", "logo.png",
                  "/home/me", "--include-data-files=/home/me/assets/logo.png=logo.png"},
        EntryCase{"file_posix_equals_sign_not_escaped", data_file_entry, posix, "/a=b/c", "x=y", "/",
                  "--include-data-files=/a=b/c=x=y"},
        EntryCase{"dir_windows_drive_root", data_dir_entry, win, "C:/", "data", "C:\\work",
                  "--include-data-dir=C:\\=data"},
        EntryCase{"dir_windows", data_dir_entry, win, "C:/work/assets", "assets", "C:\\work",
                  "--include-data-dir=C:\\work\\assets=assets"},
        EntryCase{"dir_posix_root", data_dir_entry, posix, "/", "   ", "/home/me", "--include-data-dir=/=   "},
        EntryCase{"dir_posix", data_dir_entry, posix, "/home/me/My Data", "my data", "/tmp",
                  "--include-data-dir=/home/me/My Data=my data"}),
    [](const testing::TestParamInfo<EntryCase>& info) { return std::string(info.param.name); });

// These makers take no directory or flavour: "C:/not/a/path" keeps its forward slashes, unlike the
// path entries above, and names made of blanks are neither trimmed nor refused.
TEST(NameEntry, PrefixFollowedByTheNameExactlyAsTyped) {
  EXPECT_EQ(package_data_entry("numpy"), "--include-package-data=numpy");
  EXPECT_EQ(package_data_entry("C:/not/a/path"), "--include-package-data=C:/not/a/path");
  EXPECT_EQ(follow_entry("   "), "--follow-import-to=   ");
  EXPECT_EQ(follow_entry(" my mod "), "--follow-import-to= my mod ");
  EXPECT_EQ(nofollow_entry("tkinter"), "--nofollow-import-to=tkinter");
  EXPECT_EQ(nofollow_entry("   "), "--nofollow-import-to=   ");
}

}  // namespace
}  // namespace vesmora
