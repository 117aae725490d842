// The component's stream hooks: by default a component reads and writes its published
// properties, what DefineProperties adds, and its children.
#include "platform/classes/component.h"
#include "platform/classes/reader.h"
#include "platform/classes/writer.h"

namespace quillary {

void TComponent::ReadState(TReader* Reader) {
  Reader->ReadData(this);
}

void TComponent::WriteState(TWriter* Writer) {
  Writer->WriteData(this);
}

}  // namespace quillary
