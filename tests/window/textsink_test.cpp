// The hand-over of written text to the window's thread: order, whole writes, a bounded take, the wake, and
// the writer held while the window has enough to draw.
#include "toolkit/textsink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// A sink whose wake only counts, so a test decides itself when to take. The callback holds this
// object's address, so an AttachedSink must stay where it was built.
struct AttachedSink {
  AttachedSink() {
    sink.attach([this] { ++wakes; });
  }
  toolkit::TextSink sink;
  int wakes = 0;
};

TEST(TextSinkTest, TakesWholeWritesInOrderUpToTheLimit) {
  struct Case {
    std::size_t limit;
    std::vector<std::string> takes;  // what each take returns until nothing is left
  };
  const std::vector<std::string> writes = {"ab", "cd", "efgh", "i"};
  // With limit 5, "ab" and "cd" make 4 bytes and "efgh" would make 8, so it waits whole for the
  // next take, where "i" brings it to exactly 5.
  for (const Case& c : std::vector<Case>{
           {100, {"abcdefghi"}},
           {4, {"abcd", "efgh", "i"}},
           {5, {"abcd", "efghi"}},
           {1, {"ab", "cd", "efgh", "i"}},  // a write longer than the limit still comes out, whole
       }) {
    AttachedSink s;
    for (const std::string& w : writes) s.sink.append(w);
    for (std::size_t i = 0; i < c.takes.size(); ++i) {
      toolkit::TextSink::Taken taken = s.sink.take(c.limit);
      EXPECT_EQ(taken.text, c.takes[i]) << "limit " << c.limit << ", take " << i;
      // True for each take but the last: the caller learns from it whether to come back.
      EXPECT_EQ(taken.more, i + 1 < c.takes.size()) << "limit " << c.limit << ", take " << i;
    }
    EXPECT_EQ(s.sink.take(c.limit).text, "");
  }
}

TEST(TextSinkTest, WakesOnceUntilEverythingIsTaken) {
  AttachedSink s;
  s.sink.append("one");
  s.sink.append("two");
  EXPECT_EQ(s.wakes, 1) << "a wake is outstanding";
  // Takes exactly "one"; "two" stays behind.
  ASSERT_TRUE(s.sink.take(3).more);
  s.sink.append("three");
  EXPECT_EQ(s.wakes, 1) << "a take that leaves text keeps the wake outstanding";
  ASSERT_FALSE(s.sink.take(100).more);
  s.sink.append("four");
  EXPECT_EQ(s.wakes, 2) << "the take that emptied the sink re-armed the wake";
}

TEST(TextSinkTest, TextBeforeTheWindowWaitsAndTextAfterItIsDropped) {
  toolkit::TextSink sink;
  int wakes = 0;
  EXPECT_FALSE(sink.append("early")) << "no window draws it yet";
  sink.attach([&] { ++wakes; });
  EXPECT_EQ(wakes, 1);
  EXPECT_EQ(sink.take(100).text, "early");
  EXPECT_TRUE(sink.append("lost"));
  sink.detach();
  EXPECT_FALSE(sink.append("late"));
  EXPECT_EQ(sink.take(100).text, "");
}

using namespace std::chrono_literals;

// A writer on a thread of its own, appending one text; tells when it got through.
class Writer {
 public:
  Writer(toolkit::TextSink& sink, std::string text)
      : thread_([this, &sink, text] {
          sink.append(text);
          done_ = true;
        }) {}
  ~Writer() { thread_.join(); }
  bool done_within(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(1ms);
    return done_;
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Each way a held writer gets through, and the one it never waits in.
TEST(TextSinkTest, AWriterIsHeldWhileAFullSinkIsAttachedUntilRoomIsMadeOrTheWindowGoes) {
  struct Case {
    const char* what;
    void (*release)(toolkit::TextSink&);
  };
  for (const Case& c : std::vector<Case>{
           {"the window takes", [](toolkit::TextSink& sink) { sink.take(4); }},
           {"the window goes", [](toolkit::TextSink& sink) { sink.detach(); }},
       }) {
    toolkit::TextSink sink(8, 60s);
    sink.attach([] {});
    sink.append("12345678");
    Writer writer(sink, "held");
    EXPECT_FALSE(writer.done_within(200ms)) << c.what << ": eight bytes fill a sink of eight";
    c.release(sink);
    EXPECT_TRUE(writer.done_within(5s)) << c.what;
  }
}

TEST(TextSinkTest, NoWriterIsHeldBeforeTheWindowNorOnTheWindowsOwnThread) {
  toolkit::TextSink sink(4, 60s);
  { Writer early(sink, "more than four bytes, with no window yet"); EXPECT_TRUE(early.done_within(5s)); }
  sink.attach([] {});
  EXPECT_TRUE(sink.append_without_waiting("and more from the window's thread"));
  EXPECT_EQ(sink.take(1000).text, "more than four bytes, with no window yetand more from the window's thread");
}

// The window's thread may be the one held (writing into the pipe whose
// reader waits here): after the stall the writers get through all the same.
TEST(TextSinkTest, AWindowThatTakesNothingForTheStallLetsWritersThrough) {
  toolkit::TextSink sink(8, 300ms);
  sink.attach([] {});
  sink.append("12345678");
  const auto start = std::chrono::steady_clock::now();
  Writer writer(sink, "through");
  EXPECT_TRUE(writer.done_within(5s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
  EXPECT_EQ(sink.take(100).text, "12345678through");
}

}  // namespace
