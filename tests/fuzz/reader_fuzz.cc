// Feeds arbitrary bytes to the component-stream reader and to both text conversions. A stream may
// load or be refused with the filer's or the parser's error; anything else (a crash, a leak,
// another exception) is a finding.
#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "platform/stream_samples.h"

using namespace quillary;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  static const bool registered = [] {
    samples::RegisterSamples();
    return true;
  }();
  (void)registered;

  TMemoryStream input;
  input.WriteBuffer(aData, static_cast<Int64>(aSize));
  try {
    input.SetPosition(0);
    TReader reader(&input, 256);
    TOwned<TComponent> root(reader.ReadRootComponent(nullptr));
  } catch (const EFilerError&) {
  }
  try {
    input.SetPosition(0);
    TMemoryStream text;
    ObjectBinaryToText(input, text);
  } catch (const EFilerError&) {
  }
  try {
    input.SetPosition(0);
    TMemoryStream binary;
    ObjectTextToBinary(input, binary);
  } catch (const EParserError&) {
  }
  return 0;
}
