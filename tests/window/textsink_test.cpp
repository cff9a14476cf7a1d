// The hand-over of written text to the window's thread: order, whole writes, a bounded take, the wake.
#include "toolkit/textsink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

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

}  // namespace
