// Path texts made absolute and cut to their parent folder, as plain text.
#pragma once

#include <string>
#include <string_view>

namespace vesmora {

// Which rules a path text is read by: the Windows ones (both separators,
// drives, network shares) or the POSIX ones ("/" only).
enum class PathFlavour { windows, posix };

PathFlavour native_path_flavour();

// The absolute form of `text` against `current_dir`, worked out without
// asking the file system anything: "." and empty components are dropped,
// ".." is kept where it stands, links are not followed, and the result uses
// the flavour's own separator. An empty text gives `current_dir` itself.
//
// Windows rules for a drive without a root ("D:x"): when the drive is the
// one of `current_dir` the rest goes below `current_dir`, otherwise below
// that drive's root. The per-drive current directories that cmd.exe keeps
// are not looked at.
std::string absolute_path(std::string_view text, std::string_view current_dir,
                          PathFlavour flavour);

// `absolute` without its last component. A root ("C:\", "\\server\share\",
// "/") is its own parent.
std::string parent_folder(std::string_view absolute, PathFlavour flavour);

// The process's current working directory, in UTF-8.
std::string current_directory();

}  // namespace vesmora
