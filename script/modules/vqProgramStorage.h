// How a code module's programs are stored inside its report's template. The default form gives
// each program a small wrapper component (TvqProgramInfo), written as a sub-component of the
// module with the program's properties under the path "vqProgram."; the legacy form writes every
// program into one binary property of the module, "ProgramStream":
//
//   entry := [integer, ignored] 0x01 class-name-string property* 0x00
//   stream := entry* 0x00
//
// Both forms are always read; TvqCodeModule::SetLegacyStorage picks the one written. A code file
// (extension "ctm") is a module's own stream, read through TvqCodeModuleTemplate, which drops
// imported handlers whose component the report lacks when the template handles load errors.
//
// Stored class names: "TvqProgram", "TvqEventHandler", "TvqOnCalcEventHandler" (older templates;
// an event handler), "TvqConstProgram", "TvqVarProgram". A legacy stream with any other name
// fails at once with EReadError.
#pragma once

#include "platform/classes/reader.h"
#include "platform/classes/writer.h"
#include "script/modules/vqCodeModule.h"

namespace quillary {

// The class a stored name stands for; nil for a name outside the table (names compared exactly).
TvqProgramClass vqProgramClassForName(const String& aClassName);

class TvqProgramInfo : public TkwRelative {
  QUILLARY_CLASS(TvqProgramInfo, TkwRelative)
 public:
  explicit TvqProgramInfo(TComponent* aOwner) : TkwRelative(aOwner) {}
  // A program that the wrapper made and that never joined a module goes with the wrapper.
  void BeforeDestruction() override;

  // The wrapped program's class name, else the stored one.
  String vqClassName() const;
  void SetvqClassName(const String& aValue) { FvqClassName = aValue; }
  TvqProgramClass GetvqClassType() const { return vqProgramClassForName(FvqClassName); }
  TvqProgramClass vqClassType() const { return GetvqClassType(); }
  // The wrapped program; without one, a new program of the stored class (in its reading state).
  TvqProgram* GetvqProgram() const;
  TvqProgram* vqProgram() const { return GetvqProgram(); }
  void SetvqProgram(TvqProgram* aValue) { FvqProgram = aValue; }
  // The wrapped program, none made.
  TvqProgram* WrappedProgram() const { return FvqProgram; }

  // After reading, the program joins the module that is being read and leaves its reading state.
  void ReadState(TReader* Reader) override;

  QUILLARY_PUBLISHED(b) {
    QUILLARY_PROPERTY(b, vqClassName);
    b.Property(u"vqProgram", &TvqProgramInfo::GetvqProgram, &TvqProgramInfo::SetvqProgram);
  }

 protected:
  ~TvqProgramInfo() override = default;

 private:
  mutable TvqProgram* FvqProgram = nullptr;
  String FvqClassName;
};

// aIsValid False refuses the program: it is freed and the read fails with aMessage.
using TvqReadProgramEvent =
    Method<void(TObject* Sender, TvqProgram* aProgram, bool& aIsValid, String& aMessage)>;

class TvqProgramReader : public TReader {
  QUILLARY_CLASS(TvqProgramReader, TReader)
 public:
  using TReader::TReader;
  // Reads the entries up to the end of the list; each accepted program belongs to whoever
  // OnReadProgram handed it to (without a handler it is freed). EReadError for malformed data or
  // an unknown class name.
  void ReadPrograms();
  TvqReadProgramEvent OnReadProgram() const { return FOnReadProgram; }
  void SetOnReadProgram(TvqReadProgramEvent aValue) { FOnReadProgram = aValue; }

 private:
  TvqReadProgramEvent FOnReadProgram;
};

class TvqProgramWriter : public TWriter {
  QUILLARY_CLASS(TvqProgramWriter, TWriter)
 public:
  using TWriter::TWriter;
  void WritePrograms(const std::vector<TvqProgram*>& aList);
};

class TvqCodeModuleTemplate : public TkwReportModuleTemplate {
  QUILLARY_CLASS(TvqCodeModuleTemplate, TkwReportModuleTemplate)
 public:
  TvqCodeModuleTemplate() = default;
  // Imported handlers must find their component in the template's report.
  void LoadCallback(TComponent* aComponent) override;

 protected:
  ~TvqCodeModuleTemplate() override = default;
};

void InitializeVqCodeModule();
void FinalizeVqCodeModule();

}  // namespace quillary
