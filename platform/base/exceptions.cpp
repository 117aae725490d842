/*
 * Both constructors go through SetMessage, which keeps the message and its UTF-8 copy for what()
 * in step.
 */
#include "platform/base/exceptions.h"

#include "platform/base/strings.h"

namespace quillary {

Exception::Exception(String aMessage) { SetMessage(std::move(aMessage)); }

Exception::Exception(std::u16string_view aFormat, TVarRecs aArgs) { SetMessage(Format(aFormat, aArgs)); }

void Exception::SetMessage(String aMessage) {
  FMessage = std::move(aMessage);
  FWhat = UTF8Encode(FMessage);
}

}  // namespace quillary
