#include "platform/classes/streams.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillary {
namespace {

TEST(MemoryStreamTest, WritesPastTheEndFillTheGapOrFailCleanly) {
  TMemoryStream stream;
  const Byte data[] = {1, 2, 3};
  stream.SetPosition(2);
  stream.WriteBuffer(data, 3);
  EXPECT_EQ(stream.Bytes(), (TBytes{0, 0, 1, 2, 3}));

  // A position whose write would end beyond any size is refused, and the contents stay.
  stream.SetPosition(std::numeric_limits<Int64>::max() - 1);
  EXPECT_THROW(stream.WriteBuffer(data, 3), EStreamError);
  EXPECT_EQ(stream.Bytes(), (TBytes{0, 0, 1, 2, 3}));
}

}  // namespace
}  // namespace quillary
