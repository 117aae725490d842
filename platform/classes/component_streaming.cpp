// The component's stream hooks. The component streams replace these defaults with the reader's and
// writer's own work.
#include "platform/classes/component.h"

namespace quillary {

void TComponent::ReadState(TReader* Reader) {}
void TComponent::WriteState(TWriter* Writer) {}

}  // namespace quillary
