/*
 * Reads and writes the programs of a code module in two stored forms and checks the handlers of
 * imported code files. In the wrapper form TvqProgramInfo makes the program when its properties
 * are first needed and passes it to the module in ReadState. In the legacy form the module's
 * binary property runs through TvqProgramReader, which offers each program to
 * ReaderReadProgramEvent, or through TvqProgramWriter. Both forms find classes through one table
 * and keep a program in its reading state until it has joined the module. Until then whoever made
 * the program has to free it.
 */
#include "script/modules/vqProgramStorage.h"

#include "platform/base/units.h"
#include "platform/classes/streams.h"
#include "script/modules/vqEventHandler.h"

namespace quillary {

namespace {

struct TStoredClass {
  const Char* Name;
  const MetaClass& (*Class)();
};

// Two names lead to TvqEventHandler. Since writing uses the object's own class name, a program
// read as "TvqOnCalcEventHandler" is stored again as "TvqEventHandler".
const TStoredClass kStoredClasses[] = {
    {u"TvqProgram", &TvqProgram::StaticClass},
    {u"TvqEventHandler", &TvqEventHandler::StaticClass},
    {u"TvqOnCalcEventHandler", &TvqEventHandler::StaticClass},
    {u"TvqConstProgram", &TvqConstProgram::StaticClass},
    {u"TvqVarProgram", &TvqVarProgram::StaticClass},
};

// The caller owns the result. The cast is unchecked, so aClass must descend from TvqProgram, as
// the classes in the table do.
TvqProgram* NewProgramOf(TvqProgramClass aClass) {
  TOwned<TObject> created(aClass->Create());
  return static_cast<TvqProgram*>(created.release());
}

}  // namespace

TvqProgramClass vqProgramClassForName(const String& aClassName) {
  for (const TStoredClass& c : kStoredClasses)
    if (aClassName == c.Name) return &c.Class();
  return nullptr;
}

// TvqProgramInfo

void TvqProgramInfo::BeforeDestruction() {
  // A program that has a module is left alone, because the module owns it.
  if (FvqProgram && !FvqProgram->CodeModule()) FvqProgram->Free();
  FvqProgram = nullptr;
  TkwRelative::BeforeDestruction();
}

String TvqProgramInfo::vqClassName() const {
  return FvqProgram ? FvqProgram->ClassName() : FvqClassName;
}

// Creates the program on first access, even from this const getter. The stored class name must be
// set by then, which is why it is published ahead of vqProgram; an unknown name gives null.
TvqProgram* TvqProgramInfo::GetvqProgram() const {
  if (!FvqProgram)
    if (TvqProgramClass programClass = GetvqClassType()) {
      FvqProgram = NewProgramOf(programClass);
      FvqProgram->SetReading(true);
    }
  return FvqProgram;
}

void TvqProgramInfo::ReadState(TReader* Reader) {
  TkwRelative::ReadState(Reader);
  TComponent* parent = Reader->Parent();
  if (!Is<TvqCodeModule>(parent)) return;
  auto* module = static_cast<TvqCodeModule*>(parent);
  if (FvqProgram && !FvqProgram->CodeModule()) {
    // The module is set while the program is still reading, so an event handler does not yet
    // search for its component.
    FvqProgram->SetCodeModule(module);
    FvqProgram->SetReading(false);
  }
  if (Name().empty()) SetName(module->GetValidName(this));
}

// The legacy stream

void TvqProgramReader::ReadPrograms() {
  while (!EndOfList()) {
    const TValueType prefix = NextValue();
    // An entry may start with an integer. NextValue only looks ahead, so the number still has to
    // be consumed here and is dropped.
    if (prefix == vaInt8 || prefix == vaInt16 || prefix == vaInt32) ReadInteger();
    ReadListBegin();
    const String className = ReadString();
    TvqProgramClass programClass = vqProgramClassForName(className);
    // Read as the next entry, the properties of an unknown class would be misread.
    if (!programClass) throw EReadError(u"Unknown program class " + className);
    TvqProgram* program = NewProgramOf(programClass);
    program->SetReading(true);
    bool accepted = false;
    try {
      while (!EndOfList()) ReadProperty(program);
      ReadListEnd();
      bool valid = true;
      String message;
      // The callback can refuse the program by clearing valid; its message then becomes the text
      // of the read error.
      if (FOnReadProgram) FOnReadProgram(this, program, valid, message);
      if (!valid) throw EReadError(message);
      accepted = true;
    } catch (...) {
      // A program that already joined a module belongs to it, so only an unattached one is freed
      // before the error goes on.
      if (!accepted && !program->CodeModule()) program->Free();
      throw;
    }
    // Without a handler nobody takes the program.
    if (!FOnReadProgram) {
      program->Free();
      continue;
    }
    program->SetReading(false);
  }
  // Consumes the mark that closes the whole stream; the marks of the single entries were read
  // inside the loop.
  ReadListEnd();
}

// Writes entries without the optional leading integer. An empty list produces just the closing
// mark, at which the reader's loop ends immediately.
void TvqProgramWriter::WritePrograms(const std::vector<TvqProgram*>& aList) {
  for (TvqProgram* program : aList) {
    WriteListBegin();
    WriteString(program->ClassName());
    WriteProperties(program);
    WriteListEnd();
  }
  WriteListEnd();
}

// The module's stored form

void TvqCodeModule::DefineProperties(TFiler* Filer) {
  TkwReportModule::DefineProperties(Filer);
  // hasData decides about writing only. The property is defined in either case, so a legacy stream
  // is still read when the wrapper form is the one being written.
  const bool hasData = LegacyStorage() && !Is<TvqCodeModule>(Filer->Ancestor());
  Filer->DefineBinaryProperty(u"ProgramStream", TStreamProc::Bind<&TvqCodeModule::ReadProgramStream>(this),
                              TStreamProc::Bind<&TvqCodeModule::WriteProgramStream>(this), hasData);
}

void TvqCodeModule::ReadProgramStream(TStream* aStream) {
  // A module that already has programs keeps them and ignores the stream, so they are not loaded
  // twice.
  if (GetAllProgramCount() > 0) return;
  TvqProgramReader reader(aStream, 4096);
  reader.SetOnReadProgram(MakeMethod<&TvqCodeModule::ReaderReadProgramEvent>(this));
  reader.ReadPrograms();
}

void TvqCodeModule::WriteProgramStream(TStream* aStream) {
  std::vector<TvqProgram*> programs;
  GetAllPrograms(programs);
  TvqProgramWriter writer(aStream, 1024);
  writer.WritePrograms(programs);
  // The writer buffers its output; this passes the rest on to aStream before the writer goes out
  // of scope.
  writer.FlushBuffer();
}

// Accepts every program, giving it a wrapper and then this module as its owner.
void TvqCodeModule::ReaderReadProgramEvent(TObject* Sender, TvqProgram* aProgram, bool& aIsValid,
                                           String& aMessage) {
  MakeInfo(aProgram);
  aProgram->SetCodeModule(this);
  aIsValid = true;
}

// Code files

void TvqCodeModuleTemplate::LoadCallback(TComponent* aComponent) {
  TkwReportModuleTemplate::LoadCallback(aComponent);
  if (!Is<TvqCodeModule>(Module())) return;
  auto* module = static_cast<TvqCodeModule*>(Module());
  TkwCustomReport* report = Report();
  // Runs backwards because freeing a handler shortens the list. The index is tested again in the
  // loop in case more than one entry has gone.
  for (Integer i = module->ProgramCount() - 1; i >= 0; --i) {
    if (i >= module->ProgramCount() || !Is<TvqEventHandler>(module->Programs(i))) continue;
    auto* handler = static_cast<TvqEventHandler*>(module->Programs(i));
    if (report && report->FindUserObject(handler->ComponentName())) continue;
    // When LoadError returns True the import goes on without this handler; False ends it with an
    // exception. Without a report every event handler takes this path.
    if (!LoadError(nullptr, u"Unable to import " + handler->EventName() + u" code for " +
                                handler->ComponentName() + u", " + u"no object with this name found."))
      throw ETemplateLoadError(String(u"Unable to import code module."));
    handler->Free();
  }
}

// Unit start-up

namespace {
// Registering and unregistering share this list, so a class added here is covered by both.
std::vector<const MetaClass*> StreamedClasses() {
  return {&TvqCodeModule::StaticClass(), &TvqCodeModuleTemplate::StaticClass(),
          &TvqProgramInfo::StaticClass()};
}
}  // namespace

void InitializeVqCodeModule() {
  // The wrapper form is the default for writing. A program that wants the legacy form has to
  // choose it after this call.
  TvqCodeModule::SetLegacyStorage(false);
  for (const MetaClass* c : StreamedClasses()) RegisterClass(*c);
}

void FinalizeVqCodeModule() {
  for (const MetaClass* c : StreamedClasses()) UnRegisterClass(*c);
}

}  // namespace quillary
