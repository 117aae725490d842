// Round trips through component streams for tests: a root component to bytes and back, and bytes
// to the text form and back.
#pragma once

#include <string>

#include "platform/platform.h"

namespace quillary::stream_test {

inline TBytes WriteRoot(TComponent* aRoot) {
  TMemoryStream stream;
  {
    TWriter writer(&stream, 64);
    writer.WriteRootComponent(aRoot);
  }
  return stream.Bytes();
}

inline TComponent* ReadRoot(const TBytes& aBytes, TComponent* aRoot = nullptr) {
  TMemoryStream stream;
  stream.WriteBuffer(aBytes.data(), static_cast<Int64>(aBytes.size()));
  stream.SetPosition(0);
  TReader reader(&stream, 64);
  return reader.ReadRootComponent(aRoot);
}

inline std::string ToText(const TBytes& aBytes) {
  TMemoryStream in, out;
  in.WriteBuffer(aBytes.data(), static_cast<Int64>(aBytes.size()));
  in.SetPosition(0);
  ObjectBinaryToText(in, out);
  TBytes text = out.Bytes();
  return std::string(text.begin(), text.end());
}

inline TBytes FromText(const std::string& aText) {
  TMemoryStream in, out;
  in.WriteBuffer(aText.data(), static_cast<Int64>(aText.size()));
  in.SetPosition(0);
  ObjectTextToBinary(in, out);
  return out.Bytes();
}

}  // namespace quillary::stream_test
