// Absolute forms and parent folders of path texts under both flavours.
#include "paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace vesmora {
namespace {

struct PathCase {
  PathFlavour flavour;
  const char* text;
  const char* current_dir;
  const char* expected;
};

PathCase windows(const char* text, const char* current_dir, const char* expected) {
  return {PathFlavour::windows, text, current_dir, expected};
}

PathCase posix(const char* text, const char* current_dir, const char* expected) {
  return {PathFlavour::posix, text, current_dir, expected};
}

void PrintTo(const PathCase& c, std::ostream* os) {
  *os << '"' << c.text << "\" in \"" << c.current_dir << '"';
}

class AbsolutePath : public testing::TestWithParam<PathCase> {};

TEST_P(AbsolutePath, FollowsTheRulesOfItsFlavour) {
  const PathCase& c = GetParam();
  EXPECT_EQ(absolute_path(c.text, c.current_dir, c.flavour), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, AbsolutePath,
    testing::Values(
        // Drive and root: already absolute, only written in native form.
        windows("C:/Py39/python.exe", "C:\\work", "C:\\Py39\\python.exe"),
        windows("D:\\tools\\python.exe", "C:\\work", "D:\\tools\\python.exe"),
        windows("C:/a//b/./c.py", "C:\\work", "C:\\a\\b\\c.py"),
        windows("C:/My Scripts/app.py", "C:\\work", "C:\\My Scripts\\app.py"),
        windows("C:/", "C:\\work", "C:\\"),
        windows("c:/x/", "C:\\work", "c:\\x"),
        // Relative: below the current directory, ".." kept as it stands.
        windows("app.py", "C:\\work", "C:\\work\\app.py"),
        windows("..\\x.py", "C:\\work", "C:\\work\\..\\x.py"),
        windows("./a/../b", "C:\\work", "C:\\work\\a\\..\\b"),
        windows("dist", "C:\\work\\", "C:\\work\\dist"),
        windows("sub dir/app.py", "C:\\work", "C:\\work\\sub dir\\app.py"),
        windows("", "C:\\work", "C:\\work"),
        windows(".", "C:\\work", "C:\\work"),
        windows("", "C:\\", "C:\\"),
        // Root without a drive takes the current directory's drive.
        windows("\\tools\\py.exe", "D:\\work", "D:\\tools\\py.exe"),
        windows("/", "D:\\work", "D:\\"),
        windows("\\x", "\\\\srv\\share\\work", "\\\\srv\\share\\x"),
        // Drive without a root: below the current directory on its own
        // drive, below the drive's root on another.
        windows("C:app.py", "C:\\work", "C:\\work\\app.py"),
        windows("c:app.py", "C:\\work", "C:\\work\\app.py"),
        windows("D:app.py", "C:\\work", "D:\\app.py"),
        windows("D:", "C:\\work", "D:\\"),
        // Network shares, with either separator.
        windows("\\\\server\\share\\dir\\a.py", "C:\\work", "\\\\server\\share\\dir\\a.py"),
        windows("//server/share/./dir//a.py", "C:\\work", "\\\\server\\share\\dir\\a.py"),
        windows("\\\\server\\share", "C:\\work", "\\\\server\\share\\"),
        windows("app.py", "\\\\server\\share\\work", "\\\\server\\share\\work\\app.py"),
        // Not a share: a leading pair of separators with no share name is a root.
        windows("//server", "C:\\work", "C:\\server")));

INSTANTIATE_TEST_SUITE_P(
    Posix, AbsolutePath,
    testing::Values(posix("/usr/bin/python3", "/home/me", "/usr/bin/python3"),
                    posix("/a//b/./c.py", "/home/me", "/a/b/c.py"),
                    posix("//a/b", "/home/me", "/a/b"),
                    posix("/", "/home/me", "/"),
                    posix("app.py", "/home/me", "/home/me/app.py"),
                    posix("../x.py", "/home/me", "/home/me/../x.py"),
                    posix("dist/", "/home/me/", "/home/me/dist"),
                    posix("", "/home/me", "/home/me"),
                    posix("", "/", "/"),
                    // A backslash and a drive mean nothing here.
                    posix("a\\b.py", "/home/me", "/home/me/a\\b.py"),
                    posix("C:/x.py", "/home/me", "/home/me/C:/x.py"),
                    posix("My Scripts/ü.py", "/home/me", "/home/me/My Scripts/ü.py")));

struct ParentCase {
  PathFlavour flavour;
  const char* absolute;
  const char* expected;
};

void PrintTo(const ParentCase& c, std::ostream* os) { *os << '"' << c.absolute << '"'; }

class ParentFolder : public testing::TestWithParam<ParentCase> {};

TEST_P(ParentFolder, DropsTheLastComponent) {
  const ParentCase& c = GetParam();
  EXPECT_EQ(parent_folder(c.absolute, c.flavour), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParentFolder,
    testing::Values(ParentCase{PathFlavour::windows, "C:\\Py39\\python.exe", "C:\\Py39"},
                    ParentCase{PathFlavour::windows, "C:\\python.exe", "C:\\"},
                    ParentCase{PathFlavour::windows, "C:\\", "C:\\"},
                    ParentCase{PathFlavour::windows, "C:\\work\\..", "C:\\work"},
                    ParentCase{PathFlavour::windows, "\\\\srv\\share\\py.exe", "\\\\srv\\share\\"},
                    ParentCase{PathFlavour::windows, "\\\\srv\\share\\", "\\\\srv\\share\\"},
                    ParentCase{PathFlavour::posix, "/usr/bin/python3", "/usr/bin"},
                    ParentCase{PathFlavour::posix, "/python3", "/"},
                    ParentCase{PathFlavour::posix, "/", "/"}));

// The interpreter's folder for an empty field is the parent of the current
// directory: the two functions meet there.
TEST(InterpreterFolder, EmptyFieldGivesParentOfCurrentDirectory) {
  EXPECT_EQ(parent_folder(absolute_path("", "C:\\work\\proj", PathFlavour::windows),
                          PathFlavour::windows),
            "C:\\work");
  EXPECT_EQ(parent_folder(absolute_path("C:/Py39/python.exe", "C:\\work", PathFlavour::windows),
                          PathFlavour::windows),
            "C:\\Py39");
}

// A folder with a blank and non-ASCII letters in its name comes back as the
// same UTF-8 bytes.
TEST(CurrentDirectory, IsTheProcessWorkingDirectoryInUtf8) {
  namespace fs = std::filesystem;
  const std::string u_umlaut_and_ming = "\xc3\xbc\xe5\x90\x8d";
  fs::path started_in = fs::current_path();
  fs::path folder = fs::canonical(fs::temp_directory_path()) /
                    ("vesmora cwd " + u_umlaut_and_ming + std::to_string(::getpid()));
  fs::create_directory(folder);
  fs::current_path(folder);
  std::string seen = current_directory();
  fs::current_path(started_in);
  fs::remove(folder);
  EXPECT_EQ(seen, folder.string());
}

}  // namespace
}  // namespace vesmora
