// Cursor and function key sequences with numbers too long for any key.

#include <gtest/gtest.h>

#include <string>

#include "platform/line.h"
#include "testing/memory_ends.h"

namespace dwx {
namespace {

TEST(LineKeySequenceNumbers, HugeNumbersAreNoKeyAndAreDroppedWhole) {
  // 4294967298 is 2 (Ins) modulo 2^32: a number that wrapped would pass for a key.
  for (const std::string number : {"4294967298", "0111111111111116", "99999999999"}) {
    SCOPED_TRACE(number);
    testing::ScriptSource in("\x1b[" + number + "~x\x1b[3~");
    testing::StringSink out;
    Line line(in, out);
    EXPECT_EQ(line.ReadKey(), 'x');
    EXPECT_EQ(line.ReadKey(), 0);
    EXPECT_EQ(line.ReadKey(), 0x53);  // Del
  }
}

}  // namespace
}  // namespace dwx
