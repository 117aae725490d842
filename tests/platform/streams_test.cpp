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

  // So is a seek whose position would pass 64 bits.
  EXPECT_EQ(stream.Seek(2, TSeekOrigin::soCurrent), -1);
  EXPECT_EQ(stream.Position(), std::numeric_limits<Int64>::max() - 1);
  EXPECT_EQ(stream.Seek(std::numeric_limits<Int64>::max(), TSeekOrigin::soEnd), -1);
  EXPECT_EQ(stream.Seek(-1, TSeekOrigin::soEnd), 4);
}

}  // namespace
}  // namespace quillary
