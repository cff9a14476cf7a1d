// vesmora: start-up, the main window's layout, the event loop and the handlers
// of its buttons.
#include "vesmora.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "elapsedtime.h"
#include "entries.h"
#include "generatebuildcommand.h"
#include "outputpane.h"
#include "paths.h"
#include "runbuildcommand.h"
#include "theme.h"
#include "toolkit/failure.h"
#include "toolkit/popups.h"

#ifdef _WIN32
#include "buildenvironment_win32.h"
#endif

namespace vesmora {
namespace {

using namespace toolkit;

// Pop-ups name a family that no font has, which gives the default family.
const Font popup_font{"_", 14};

Layout option_row() {
  return {{
      frame("C编译器选择", {{radio("MingW64", "CCOMPILER", "MINGW64", true), radio("Clang", "CCOMPILER", "CLANG"),
                            radio("MSVC", "CCOMPILER", "MSVC")}}),
      frame("单文件模式", {{checkbox("onefile", "ONEFILE")}}),
      frame("是否控制台可用",
            {{radio("enable", "CONSOLE", "ENABLE-CONSOLE", true), radio("disable", "CONSOLE", "DISABLE-CONSOLE")}}),
      frame("工具链来源选择", {{radio("使用系统环境路径", "TOOLCHAINFROM", "SYSTEMTOOLCHAIN"),
                               disabled(radio("使用本工具自带版本", "TOOLCHAINFROM", "LOCALTOOLCHAIN")),
                               radio("由nuitka自动下载处理", "TOOLCHAINFROM", "NUITKATOOLCHAIN", true)}}),
  }};
}

Element plugin_frame() {
  // Five boxes a row, in the order of the plugin list. Each text is the
  // plugin's name, but for the blank that ends "kivy ".
  Layout rows;
  for (size_t i = 0; i < plugin_list.size(); ++i) {
    if (i % 5 == 0) rows.emplace_back();
    std::string name(plugin_list[i]);
    rows.back().push_back(checkbox(name == "kivy" ? "kivy " : name, plugin_key(name)));
  }
  rows.push_back({});  // a fifth row with no control
  return frame("额外插件", rows);
}

Element table_frame(const char* title, const char* table_key, Row buttons) {
  return grow_x(frame(title, {{grow_x(table("添加列表", table_key, 10))}, std::move(buttons)}));
}

// A build task that could not finish: no exit status, just the failure.
struct BuildTaskFailed {};

Layout prepare_main_layout() {
  toolkit::start();
  toolkit::select_theme(darkgrey6());  // before any element: each takes its colours when made
  return main_layout();
}

[[noreturn]] void end_process(int status) {
  // A build worker may still be writing: end without running destructors
  // under its feet, and without waiting for it. Its compiler goes on, with a
  // reader of its own for its output.
  drain_running_build_output();
  std::fflush(nullptr);
  std::_Exit(status);
}

}  // namespace

Layout main_layout() {
  return {
      {label("使用的Python解释器位置"), input("PYTHON-PATH", 45),
       file_browse("选择文件", "PYTHON-PATH", {{"", "python.exe python"}}), label("选择Python脚本文件"),
       input("PY-PATH", 45), file_browse("选择文件", "PY-PATH", {{"", "*.py"}})},
      {},
      {label("构建生成目录"), input("OUTPUT-DIR", 45), folder_browse("选择目录", "OUTPUT-DIR"), label("可执行文件名"),
       input("OUTPUT-FILENAME", 45)},
      option_row().front(),
      {plugin_frame()},
      {table_frame("需要的数据文件", "DATA-TABLE",
                   {button("添加文件", "ADD-DATA-FILE"), button("添加目录", "ADD-DATA-DIR"),
                    button("添加指定模块的所有数据文件", "ADD-DATA-PACKAGE"), button("删除选中", "DEL-DATA-TABLE")}),
       table_frame("需要的模块", "MODULE-TABLE",
                   {button("指定需要导入的模块", "ADD-MODULE-NAME"), button("指定不希望导入的模块", "NO-MODULE-NAME"),
                    button("删除选中", "DEL-MODULE-TABLE")})},
      {label("构建命令:")},
      {grow_both(multiline("BUILD-CMD", 160, 4))},
      {label("显示输出:")},
      {output_pane("BUILD-OUTPUT", 160, 8)},
      {button("生成构建命令", "GENERATE-CMD"), button("构建", "BUILD"), button("退出", "EXIT")},
  };
}

WindowSettings main_window_settings() {
  WindowSettings settings;
  settings.font = {"", 14};
  settings.scaling = 1.0;
  return settings;
}

FrontEnd::FrontEnd()
    : sys_info(collectinfomation()), window("vesmora", prepare_main_layout(), main_window_settings()) {}

bool FrontEnd::turn() {
  ReadResult read = window.read(10, "--TIMEOUT--");
  event = read.closed ? std::string() : read.event;
  values = std::move(read.values);
  if (read.closed || event == "EXIT") return false;
  // Separate tests of the same event: at most one can match.
  if (event == "GENERATE-CMD") handle_generate_cmd();
  if (event == "ADD-DATA-FILE") handle_add_data_file();
  if (event == "ADD-DATA-DIR") handle_add_data_dir();
  if (event == "ADD-DATA-PACKAGE") handle_add_data_package();
  if (event == "DEL-DATA-TABLE") handle_del_data_table();
  if (event == "ADD-MODULE-NAME") handle_add_module_name("希望导入的模块", follow_entry);
  if (event == "NO-MODULE-NAME") handle_add_module_name("不希望导入的模块", nofollow_entry);
  if (event == "DEL-MODULE-TABLE") handle_del_module_table();
  if (event == "BUILD") handle_build();
  if (event == "BUILD-DONE") handle_build_done();
  return true;
}

void FrontEnd::run() {
  while (turn()) {
  }
  window.close();
}

void FrontEnd::handle_generate_cmd() {
  // A name pasted with its line end would run, on Windows, as a shorter command than the line shown.
  if (!shell_carries_every_piece(*values, module_table, data_table, native_shell_flavour())) {
    popup_error("出错了，输入中含有换行符，请删除后重新生成构建命令", popup_font, true);
    return;
  }
  build_cmd = generatebuildcommand(*values, module_table, data_table);
  window.update_text("BUILD-CMD", build_cmd);
}

namespace {

// Asks for a name after a dialog; the entry is made only when both answered.
std::optional<std::string> ask_name(const char* message, std::string_view prefilled) {
  std::optional<std::string> name = popup_get_text(message, prefilled, popup_font, true);
  if (!name || name->empty()) return std::nullopt;
  return name;
}

}  // namespace

void FrontEnd::handle_add_data_file() {
  std::string file_path = popup_get_file({{"ALL Files", "*.* *"}});
  if (file_path.empty() || window.closed()) return;  // no prompt after the window has gone
  std::optional<std::string> file_name = ask_name("添加的文件名为", default_entry_name(file_path));
  if (!file_name) return;
  data_table.push_back(data_file_entry(file_path, *file_name, current_directory(), native_path_flavour()));
  window.update_rows("DATA-TABLE", data_table);
}

void FrontEnd::handle_add_data_dir() {
  std::string dir_path = popup_get_folder();
  if (dir_path.empty() || window.closed()) return;
  std::optional<std::string> dir_name = ask_name("添加的目录名为", default_entry_name(dir_path));
  if (!dir_name) return;
  data_table.push_back(data_dir_entry(dir_path, *dir_name, current_directory(), native_path_flavour()));
  window.update_rows("DATA-TABLE", data_table);
}

void FrontEnd::handle_add_data_package() {
  std::optional<std::string> package_name = ask_name("添加指定模块数据", "");
  if (!package_name) return;
  data_table.push_back(package_data_entry(*package_name));
  window.update_rows("DATA-TABLE", data_table);
}

namespace {

// Removes the topmost selected entry; the initial empty row has none behind it.
bool delete_topmost_selected(std::vector<std::string>& entries, const std::vector<int>& selected) {
  if (selected.empty() || entries.empty()) return false;
  auto index = static_cast<size_t>(selected.front());
  if (index >= entries.size()) return false;
  entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

}  // namespace

void FrontEnd::handle_del_data_table() {
  if (delete_topmost_selected(data_table, selection_of(*values, "DATA-TABLE")))
    window.update_rows("DATA-TABLE", data_table);
}

void FrontEnd::handle_add_module_name(const char* message, std::string (*entry)(std::string_view)) {
  std::optional<std::string> module_name = ask_name(message, "");
  if (!module_name) return;
  module_table.push_back(entry(*module_name));
  window.update_rows("MODULE-TABLE", module_table);
}

void FrontEnd::handle_del_module_table() {
  if (delete_topmost_selected(module_table, selection_of(*values, "MODULE-TABLE")))
    window.update_rows("MODULE-TABLE", module_table);
}

void FrontEnd::handle_build() {
  if (build_cmd.empty()) {
    popup_error("出错了，请先生成构建命令", popup_font, true);
    return;
  }
#ifdef _WIN32
  set_python_environment(text_of(*values, "PYTHON-PATH"));
#endif
  start_time = monotonic_seconds();
  window.set_enabled("BUILD", false);
  window.update_text("BUILD-OUTPUT", "");
  // The task gets its own copies: the loop may compose a new line meanwhile,
  // and the window may be closed and gone while the task still writes.
  window.perform_long_operation(
      [command = build_cmd, encoding = sys_info.language_code, target = window.redraw_target()]() -> std::any {
        try {
          return within("running the build command",
                        [&] { return runbuildcommand(command, target.get(), std::nullopt, encoding); });
        } catch (const std::exception& e) {
          std::cerr << "构建未能完成: " << describe_failure(e) << std::endl;
          return BuildTaskFailed{};
        }
      },
      "BUILD-DONE");
}

void FrontEnd::handle_build_done() {
  stop_time = monotonic_seconds();
  use_time = round_to_hundredths(stop_time - start_time);
  window.set_enabled("BUILD", true);
  const auto* result = std::any_cast<BuildResult>(&std::get<std::any>(value_at(*values, "BUILD-DONE")));
  std::string seconds = seconds_text(use_time);
  if (result && result->exit_status == 0) {
    popup_message("处理完毕，用时" + seconds + "s", popup_font, true);
  } else {
    popup_error("出错了，请对照输出检查信息，用时" + seconds + "s", popup_font, true);
  }
}

int run_program() {
  // For the ways out that run the exit handlers but not end_process(): Xlib's
  // when the X connection is lost, Tk's own exit. They too leave the compiler
  // a reader instead of killing it at its next line.
  std::atexit(drain_running_build_output);
  try {
    FrontEnd front_end;
    front_end.run();
    end_process(0);
  } catch (const std::exception& e) {
    write_failure_report("vesmora: " + describe_failure(e) + "\n");
  } catch (...) {
    write_failure_report("vesmora: unknown failure\n");
  }
  end_process(1);
}

}  // namespace vesmora
