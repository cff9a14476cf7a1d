// A started vesmora front end with its main window shown, for the window tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "vesmora.h"
#include "x11_support.h"

class MainWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    read();  // the first read shows the window
    testsupport::settle(150);
  }
  void TearDown() override { window().close(); }

  toolkit::Window& window() { return app.main_window(); }
  toolkit::ReadResult read() { return window().read(10, "--TIMEOUT--"); }

  // The values of a read in which nothing else happened.
  toolkit::Values quiet_values() {
    toolkit::ReadResult r = read();
    EXPECT_FALSE(r.closed);
    EXPECT_EQ(r.event, "--TIMEOUT--");
    return r.values ? *r.values : toolkit::Values{};
  }

  std::string path(const std::string& key) { return window().widget_path(key); }
  std::string top() { return window().toplevel_path(); }
  std::string widget_with_text(const std::string& text, size_t which = 0) {
    auto found = testsupport::widgets_with_text(top(), text);
    EXPECT_GT(found.size(), which) << "no widget with text " << text;
    return found.size() > which ? found[which] : std::string();
  }

  // Turns of the event loop until `done` holds or `limit` (two seconds) passes.
  template <typename Done>
  bool turn_until(Done done, std::chrono::milliseconds limit = std::chrono::seconds(2)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end || !app.turn()) return false;
    }
    return true;
  }

  vesmora::FrontEnd app;
};
