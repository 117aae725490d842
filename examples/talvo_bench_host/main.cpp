// The talvo command with one report object in reach, Label1, whose published properties the
// program reads and writes: the host side of the property-access benchmark.
#include "examples/talvo/talvo_host.h"
#include "platform/base/strings.h"
#include "reportlib/kwTestLabel.h"

using namespace quillary;

namespace {

class TBenchObjects {
 public:
  TBenchObjects() : FLabel(NewObject<TkwTestLabel>(nullptr)) { FLabel->SetName(u"Label1"); }
  bool GetObject(TObject*, const String& aName, TObject*& aObject) {
    if (SameText(aName, FLabel->Name())) aObject = FLabel.get();
    return aObject != nullptr;
  }

 private:
  TOwned<TkwTestLabel> FLabel;
};

}  // namespace

int main(int argc, char** argv) {
  TBenchObjects objects;
  return RunTalvoCommand(argc, argv, MakeMethod<&TBenchObjects::GetObject>(&objects));
}
