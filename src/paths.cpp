// Absolute forms and parent folders of path texts, for Windows and POSIX rules.
#include "paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace vesmora {
namespace {

// A path text taken apart: the drive ("C:", "\\server\share" or nothing),
// whether a root follows it, and the components that remain once empty and
// "." ones are gone.
struct PathParts {
  std::string prefix;
  bool rooted = false;
  std::vector<std::string> components;
};

bool is_separator(char c, PathFlavour flavour) {
  return c == '/' || (flavour == PathFlavour::windows && c == '\\');
}

char separator_of(PathFlavour flavour) {
  return flavour == PathFlavour::windows ? '\\' : '/';
}

std::vector<std::string> split_components(std::string_view rest, PathFlavour flavour) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= rest.size()) {
    std::size_t end = start;
    while (end < rest.size() && !is_separator(rest[end], flavour)) ++end;
    std::string_view component = rest.substr(start, end - start);
    if (!component.empty() && component != ".") components.emplace_back(component);
    start = end + 1;
  }
  return components;
}

// Length of the component of `text` that starts at `from` (up to a separator).
std::size_t component_length(std::string_view text, std::size_t from) {
  std::size_t end = from;
  while (end < text.size() && !is_separator(text[end], PathFlavour::windows)) ++end;
  return end - from;
}

// "\\server\share" at the start of `text`: its length, or 0 when there is
// none. The device forms "\\?\C:" and "\\.\pipe" read the same way, which
// keeps them intact.
std::size_t network_share_length(std::string_view text) {
  if (text.size() < 2 || !is_separator(text[0], PathFlavour::windows) ||
      !is_separator(text[1], PathFlavour::windows))
    return 0;
  std::size_t server = component_length(text, 2);
  if (server == 0 || 2 + server >= text.size()) return 0;
  std::size_t share_start = 2 + server + 1;
  std::size_t share = component_length(text, share_start);
  return share == 0 ? 0 : share_start + share;
}

std::size_t drive_length(std::string_view text) {
  bool has_drive = text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) &&
                   text[1] == ':';
  return has_drive ? 2 : 0;
}

// The prefix is written back with backslashes, so that a share typed with
// forward slashes comes out in native form like the rest of the path.
std::string native_prefix(std::string_view prefix) {
  std::string native(prefix);
  std::replace(native.begin(), native.end(), '/', '\\');
  return native;
}

PathParts split_path(std::string_view text, PathFlavour flavour) {
  PathParts parts;
  std::size_t prefix_length = 0;
  if (flavour == PathFlavour::windows) {
    std::size_t share = network_share_length(text);
    prefix_length = share != 0 ? share : drive_length(text);
    parts.prefix = native_prefix(text.substr(0, prefix_length));
    // A network share always has its root, even when nothing follows it.
    parts.rooted = share != 0;
  }
  std::string_view rest = text.substr(prefix_length);
  if (!rest.empty() && is_separator(rest[0], flavour)) parts.rooted = true;
  parts.components = split_components(rest, flavour);
  return parts;
}

std::string join_parts(const PathParts& parts, PathFlavour flavour) {
  char separator = separator_of(flavour);
  std::string text = parts.prefix;
  if (parts.rooted) text += separator;
  for (std::size_t i = 0; i < parts.components.size(); ++i) {
    if (i != 0) text += separator;
    text += parts.components[i];
  }
  return text;
}

bool same_drive(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

void append_components(PathParts& onto, const PathParts& from) {
  onto.components.insert(onto.components.end(), from.components.begin(),
                         from.components.end());
}

// A path that is not absolute by itself: joined onto the current directory,
// or, for a rooted path without a drive, onto that directory's drive.
PathParts anchor_to(const PathParts& path, PathParts current) {
  current.rooted = true;
  if (path.rooted) {
    current.components = path.components;
  } else if (path.prefix.empty() || same_drive(path.prefix, current.prefix)) {
    append_components(current, path);
  } else {
    // Another drive without a root: its own current directory is unknown
    // here, so its root stands in for it.
    PathParts on_own_drive = path;
    on_own_drive.rooted = true;
    return on_own_drive;
  }
  return current;
}

}  // namespace

PathFlavour native_path_flavour() {
#ifdef _WIN32
  return PathFlavour::windows;
#else
  return PathFlavour::posix;
#endif
}

std::string absolute_path(std::string_view text, std::string_view current_dir,
                          PathFlavour flavour) {
  PathParts path = split_path(text, flavour);
  bool absolute = path.rooted && (flavour == PathFlavour::posix || !path.prefix.empty());
  if (absolute) return join_parts(path, flavour);
  return join_parts(anchor_to(path, split_path(current_dir, flavour)), flavour);
}

std::string parent_folder(std::string_view absolute, PathFlavour flavour) {
  PathParts path = split_path(absolute, flavour);
  if (!path.components.empty()) path.components.pop_back();
  return join_parts(path, flavour);
}

std::string current_directory() {
  // u8string converts from the wide native form on Windows and hands back
  // the bytes as they are elsewhere, so both come out as UTF-8.
  std::u8string utf8 = std::filesystem::current_path().u8string();
  return std::string(utf8.begin(), utf8.end());
}

}  // namespace vesmora
