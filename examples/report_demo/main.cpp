// The report demo: a small report template whose code module is written in Talvo is built, stored,
// loaded back and printed; what each event handler produced goes to standard output. Then the
// same report shows a run-time error and a compile error as its author would see them.
#include <cstdio>
#include <string>

#include "platform/os/dialogs.h"
#include "reportlib/reportlib.h"
#include "script/scriptlib.h"

using namespace quillary;

namespace {

std::string Text(const String& aText) {
  return UTF8Encode(aText);
}

// The program text as the code editor keeps it: lines ended by CR LF.
String Lines(const std::string& aText) {
  std::string crlf;
  for (char c : aText) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return UTF8ToString(crlf);
}

// Messages the handlers show are printed as they come.
class TPrintedDialogs : public IDialogService {
 public:
  TModalResult MessageDialog(const TMessageDialogRequest& aRequest) override {
    std::printf("  message: %s\n", Text(aRequest.Message).c_str());
    return mrOk;
  }
};

const char* const kCustomers[] = {"Ada", "Grace", "Edsger"};

const std::string kGlobals = "procedure Globals;\nvar\n  Count: Integer;\n  Prefix: String;\nbegin\nend;\n";
const std::string kCreate = "procedure Create;\nbegin\n  Count := 0;\n  Prefix := 'Dear ';\nend;\n";
const std::string kGreeting =
    "function Greeting(aName: String): String;\nbegin\n  Result := Prefix + aName + '!';\nend;\n";
const std::string kLabelBody =
    "begin\n  Count := Count + 1;\n  Text := IntToStr(Count) + '. ' + Greeting(Text);\nend;\n";
const std::string kBeforePrintBody = "begin\n  ShowMessage('Printing for ' + Customers.UserName);\nend;\n";
const std::string kAfterPrintBody = "begin\n  ShowMessage(IntToStr(Count) + ' labels printed');\nend;\n";

// The form a host application would have: a report, its data pipeline "Customers" and the part
// that lays out the pages (here: one line per customer, the label's text as its handler makes it).
class TDemoForm {
 public:
  TDemoForm() {
    FReport->SetName(u"Report1");
    FCustomers->SetName(u"Pipeline1");
    FCustomers->SetUserName(u"Customers");
    FPages->SetEventNotifies(TkwEvents{static_cast<Byte>(kwGeneratePagesEventID)});
    FPages->SetOnEventNotify(MakeMethod<&TDemoForm::GeneratePages>(this));
    FReport->AddEventNotify(FPages);
  }
  TkwReport* Report() const { return FReport; }
  TvqCodeModule* Module() const { return vqGetCodeModule(FReport); }
  TkwTestLabel* Label() const { return static_cast<TkwTestLabel*>(FReport->FindUserObject(u"Label1")); }

 private:
  void GeneratePages(TObject*, TkwCommunicator*, Integer, TvqParamList*) {
    for (const char* customer : kCustomers) {
      Label()->SetCaption(UTF8ToString(customer));
      std::printf("  page line: %s\n", Text(Label()->DoGetText()).c_str());
    }
  }

  TOwned<TComponent> FForm{NewObject<TComponent>(nullptr)};
  TkwReport* FReport = NewObject<TkwReport>(FForm.get());
  TkwDataPipeline* FCustomers = NewObject<TkwDataPipeline>(FForm.get());
  TkwCommunicator* FPages = NewObject<TkwCommunicator>(FForm.get());
};

void AddGlobal(TvqCodeModule* aModule, TvqProgram* aProgram, const char16_t* aName,
               const std::string& aSource) {
  aProgram->SetProgramName(aName);
  aProgram->SetSource(Lines(aSource));
}

TvqEventHandler* AddHandler(TvqCodeModule* aModule, TkwCommunicator* aComponent, const char16_t* aEvent,
                            const std::string& aBody) {
  TvqEventHandler* handler = aModule->CreateEventHandler(aComponent, aEvent);
  handler->SetSource(handler->GetDeclaration() + Lines(aBody));
  return handler;
}

// The template as the designer stores it.
TBytes DesignedTemplate() {
  TDemoForm form;
  TkwTestLabel* label = kwComponentCreate<TkwTestLabel>(form.Report());
  label->SetUserName(u"Label1");
  label->SetParent(form.Report());
  auto* module = TkwReportModule::NewForReport<TvqCodeModule>(form.Report());
  auto* globals = NewObject<TvqVarProgram>();
  module->SetGlobalVarProgram(globals);
  AddGlobal(module, globals, u"Globals", kGlobals);
  auto* create = NewObject<TvqProgram>();
  module->SetGlobalCreateProgram(create);
  AddGlobal(module, create, u"Create", kCreate);
  auto* greeting = NewObject<TvqProgram>();
  greeting->SetTheChildType(vqctGlobalProgram);
  greeting->SetCodeModule(module);
  AddGlobal(module, greeting, u"Greeting", kGreeting);
  AddHandler(module, label, u"OnGetText", kLabelBody);
  AddHandler(module, form.Report(), u"BeforePrint", kBeforePrintBody);
  AddHandler(module, form.Report(), u"AfterPrint", kAfterPrintBody);
  TMemoryStream stream;
  form.Report()->Template()->SaveToStream(&stream);
  return stream.Bytes();
}

void LoadTemplate(TDemoForm& aForm, const TBytes& aBytes) {
  TMemoryStream stream;
  stream.WriteBuffer(aBytes.data(), static_cast<Int64>(aBytes.size()));
  stream.SetPosition(0);
  aForm.Report()->Template()->LoadFromStream(&stream);
}

// Prints the report; a failure is shown as the report's user would see it.
void Print(TDemoForm& aForm) {
  try {
    aForm.Report()->Print();
  } catch (const ECodeError& e) {
    std::string message = Text(e.Message());
    for (size_t at = message.find("\r\n"); at != std::string::npos; at = message.find("\r\n", at))
      message.replace(at, 2, "\n  ");
    std::printf("  error: %s\n", message.c_str());
    if (auto* program = static_cast<TvqProgram*>(e.TalvoProgram()))
      for (Integer i = 0; i < program->GetSyntaxErrorCount(); ++i) {
        TvqSyntaxError* error = program->GetSyntaxErrorForIndex(i);
        std::printf("  %s:%d:%d: %s\n", Text(e.ProgramName()).c_str(), static_cast<int>(error->LineNo()),
                    static_cast<int>(error->CharPos() + 1), Text(error->Msg()).c_str());
      }
  }
}

TvqEventHandler* LabelHandler(TDemoForm& aForm) {
  return static_cast<TvqEventHandler*>(aForm.Module()->FindProgram(u"Label1OnGetText"));
}

}  // namespace

int main() {
  TPrintedDialogs dialogs;
  SetDialogService(&dialogs);

  const TBytes stored = DesignedTemplate();
  std::printf(
      "Stored a report template of %zu bytes: Label1, the pipeline Customers and a Talvo code module.\n",
      stored.size());

  TDemoForm form;
  LoadTemplate(form, stored);
  std::printf("Loaded it back; Label1's handler:\n");
  TStringList* lines = LabelHandler(form)->SourceLines();
  for (Integer i = 0; i < lines->Count(); ++i) std::printf("  | %s\n", Text(lines->Strings(i)).c_str());

  std::printf("Printing:\n");
  Print(form);

  std::printf("Printing with a handler that fails while it runs:\n");
  TvqEventHandler* handler = LabelHandler(form);
  const String good = handler->Source();
  handler->SetBodyText(
      u"  Count := Count + 1;\r\n  Text := Text + ' owes ' + IntToStr(100 mod (2 - Count));");
  Print(form);

  std::printf("Printing with a handler that does not compile:\n");
  handler->SetBodyText(u"  Text := Greting(Text);");
  Print(form);

  handler->SetSource(good);
  std::printf("Printing again with the handler put back:\n");
  Print(form);

  SetDialogService(nullptr);
  return 0;
}
