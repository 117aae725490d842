// Feeds arbitrary bytes to the stored forms of a code module's programs: the first byte picks the
// legacy program reader over the rest, or a report template load (wrappers and the "ProgramStream"
// property alike). A read may succeed or end with the library's exceptions; a crash, a leak or any
// other exception is a finding.
#include <cstddef>
#include <cstdint>

#include "reportlib/reportlib.h"
#include "script/scriptlib.h"

using namespace quillary;

namespace {

struct Taker {
  TvqCodeModule* Module;
  void Take(TObject*, TvqProgram* aProgram, bool& aIsValid, String&) {
    aProgram->SetCodeModule(Module);
    aIsValid = true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
  if (aSize == 0) return 0;
  TOwned<TkwReport> report(NewObject<TkwReport>(nullptr));
  report->SetName(u"Report1");
  auto* label = kwComponentCreate<TkwTestLabel>(report.get());
  label->SetUserName(u"Label1");
  label->SetParent(report.get());
  TMemoryStream input;
  input.WriteBuffer(aData + 1, static_cast<Int64>(aSize - 1));
  input.SetPosition(0);
  try {
    if (aData[0] & 1) {
      auto* module = TkwReportModule::NewForReport<TvqCodeModule>(report.get());
      Taker taker{module};
      TvqProgramReader reader(&input, 4096);
      reader.SetOnReadProgram(TvqReadProgramEvent::Bind<&Taker::Take>(&taker));
      reader.ReadPrograms();
      module->FixupProgramReferences();
      module->BuildAll(false);
    } else {
      report->Template()->LoadFromStream(&input);
    }
  } catch (const Exception&) {
  }
  return 0;
}
