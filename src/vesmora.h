// vesmora: start-up, the main window's layout, the event loop and its handlers.
#pragma once

#include <string>
#include <vector>

#include "collectinfomation.h"
#include "toolkit/layout.h"
#include "toolkit/values.h"
#include "toolkit/window.h"

namespace vesmora {

// The main window's rows. Building them starts the output pane's capture of
// standard output and standard error.
toolkit::Layout main_layout();

// The window settings of the main window: the default font at 14 points,
// one pixel per point.
toolkit::WindowSettings main_window_settings();

class FrontEnd {
 public:
  // Start-up: the host's encoding, the theme, the main window, empty state.
  FrontEnd();

  // One turn of the event loop: a read and the handler of its event.
  // False once the loop has ended (closed window or "EXIT").
  bool turn();

  // The loop until it ends, then the closing of the window.
  void run();

  toolkit::Window& main_window() { return window; }
  const std::string& composed_command() const { return build_cmd; }
  const std::vector<std::string>& data_entries() const { return data_table; }
  const std::vector<std::string>& module_entries() const { return module_table; }

 private:
  void handle_generate_cmd();
  void handle_add_data_file();
  void handle_add_data_dir();
  void handle_add_data_package();
  void handle_del_data_table();
  void handle_add_module_name(const char* message, std::string (*entry)(std::string_view));
  void handle_del_module_table();
  void handle_build();
  void handle_build_done();

  SysInfo sys_info;
  toolkit::Window window;
  std::vector<std::string> data_table;
  std::vector<std::string> module_table;
  std::string build_cmd;
  double start_time = 0;
  double stop_time = 0;
  double use_time = 0;
  std::string event;
  std::shared_ptr<const toolkit::Values> values;
};

// The whole program: start-up, the loop, the end. Returns only on failure
// before the window exists; otherwise ends the process itself.
int run_program();

}  // namespace vesmora
