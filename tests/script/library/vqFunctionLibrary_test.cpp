// The built-ins' errors and the ones that reach outside the script: the clock, files, fonts, the
// message box and the beep.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/kwTypes.h"
#include "core/kwUnits.h"
#include "platform/classes/stringlist.h"
#include "platform/graphics/graphics.h"
#include "platform/os/alert_sound.h"
#include "platform/os/dialogs.h"
#include "platform/os/main_thread.h"
#include "platform/text/datetime.h"
#include "script/binding/vqClsValBuffer.h"
#include "script/compiler/program_helpers.h"
#include "script/library/vqFunction.h"
#include "script/values/vqValue.h"

namespace {

using namespace quillary;

// A function F: Variant whose result is aExpression, with the named objects in reach.
class TScript {
 public:
  // The source is only stored here. Compiling waits for Run, Error or Compiled, so With can still
  // name an object after construction.
  explicit TScript(const std::string& aExpression) {
    FProgram.reset(NewObject<TvqProgram>());
    // The handler keeps this pointer, so the TScript has to stay in place for as long as its
    // program compiles or runs.
    FProgram->SetOnGetObject(MakeMethod<&TScript::GetObject>(this));
    FProgram->SetSource(
        UTF8ToString("function F: Variant;\r\nbegin\r\n  Result := " + aExpression + ";\r\nend;\r\n"));
  }
  // Holds one name and object, so a second call replaces the first. The object is not owned: the
  // caller keeps it alive until the run is over. Returning the script lets a test chain Run or
  // Error.
  TScript& With(const String& aName, TObject* aObject) {
    FName = aName;
    FObject = aObject;
    return *this;
  }
  // Each call compiles again. A failed compile is recorded by EXPECT_TRUE, which does not leave
  // the function, so Run and Error ask Compiled() once more before they execute.
  TvqProgram& Compiled() {
    FProgram->Compile(false, false);
    EXPECT_TRUE(FProgram->Compiled()) << ErrorsOf(*FProgram);
    return *FProgram;
  }
  // The result's text after one run.
  std::string Run() {
    TvqProgram& program = Compiled();
    if (!program.Compiled()) return "(not compiled)";
    program.Execute();
    return Text(program.GetResultValue()->AsString());
  }
  // The class of the error the run raises; empty when it raises none.
  std::string Error() {
    // Only Execute stands inside the try, so an exception thrown while compiling goes on to the
    // test. The text for a failed compile equals neither a class name nor the empty answer for a
    // run without error.
    TvqProgram& program = Compiled();
    if (!program.Compiled()) return "(not compiled)";
    try {
      program.Execute();
    } catch (const Exception& e) {
      return Text(e.ClassName());
    }
    return "";
  }

 private:
  // SameText makes the match ignore case, as script names do. With no object given FName is empty
  // and nothing is offered. When the name does not match, aObject keeps what the caller passed in,
  // and the answer tells whether it is set.
  bool GetObject(TObject*, const String& aName, TObject*& aObject) {
    if (!FName.empty() && SameText(aName, FName)) aObject = FObject;
    return aObject != nullptr;
  }
  TOwned<TvqProgram> FProgram;
  String FName;
  TObject* FObject = nullptr;
};

// The numbers sit just outside a range. 3000000000 is above 2147483647, the highest 32-bit
// integer, and 1E19 is above 9223372036854775807, the highest 64-bit one. Sqr of 1E200 would be
// 1E400, while a double ends near 1.8E308. The year 65536 + 2020 would turn into a valid 2020 if
// it were cut to 16 bits.
TEST(VqFunctionLibrary, NativeErrorsEndTheRun) {
  const struct {
    const char* Expression;
    const char* Error;
  } cases[] = {
      {"StrToInt('x')", "EConvertError"},
      {"StrToInt64('1.5')", "EConvertError"},
      {"StrToFloat('1,5')", "EConvertError"},
      {"StrToCurr('x')", "EConvertError"},
      {"StrToTime('x')", "EConvertError"},
      {"StrToDate('x')", "EVariantTypeCastError"},
      {"StrToDateTime('x')", "EVariantTypeCastError"},
      {"EncodeDate(2020, 13, 1)", "EConvertError"},
      {"EncodeDate(65536 + 2020, 1, 1)", "EConvertError"},  // no part wraps into range
      {"EncodeTime(24, 0, 0, 0)", "EConvertError"},
      {"EncodeTime(0, -1, 0, 0)", "EConvertError"},
      {"Round(StrToFloat('NAN'))", "EInvalidOp"},
      {"Trunc(StrToFloat('INF'))", "EInvalidOp"},
      {"Round(StrToFloat('1E19'))", "EInvalidOp"},
      {"Ceil(3000000000.0)", "EInvalidOp"},
      {"Floor(-3000000000.0)", "EInvalidOp"},
      {"Ceil(StrToFloat('NAN'))", "EInvalidOp"},
      {"Sqrt(-1)", "EInvalidOp"},
      {"Ln(0)", "EZeroDivide"},
      {"Ln(-1)", "EInvalidOp"},
      {"Exp(1000)", "EOverflow"},
      {"Cotan(0)", "EZeroDivide"},
      {"IntPower(0, -1)", "EZeroDivide"},
      {"IntPower(10, 400)", "EOverflow"},
      {"Power(0, -1)", "EZeroDivide"},
      {"Power(-8, 0.5)", "EInvalidOp"},
      {"Sqr(StrToFloat('1E200'))", "EOverflow"},
      {"RoundTo(1, 40)", "ERangeError"},
      {"Abs('abc')", "EVariantTypeCastError"},
      // Texts too long to make are ordinary run-time errors.
      {"StringOfChar('x', 2147483647)", "EOutOfMemory"},
      {"PadLeft('a', 2147483647, ' ')", "EOutOfMemory"},
      {"PadRight('a', 2147483647, ' ')", "EOutOfMemory"},
      {"IntToHex(1, 2147483647)", "EOutOfMemory"},
      // The Def forms never raise for text that does not convert.
      {"StrToIntDef('x', 1) + StrToInt64Def('x', 1) + StrToFloatDef('x', 1) + StrToCurrDef('x', 1)", ""},
      {"StrToDateDef('x', 1) + StrToTimeDef('x', 1) + StrToDateTimeDef('x', 1)", ""},
  };
  // A fresh script for each row keeps an error in one run from touching the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expression);
    EXPECT_EQ(TScript(c.Expression).Error(), c.Error);
  }
}

// Run would give only the text, which cannot tell an integer 3 from a floating one, so the test
// runs the program itself and looks at the variant's type.
TEST(VqFunctionLibrary, AbsAnswersAFloatVariant) {
  TScript script("Abs(-3)");
  TvqProgram& program = script.Compiled();
  program.Execute();
  auto* result = vqCast<TvqVariantValue>(program.GetResultValue());
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Value().VarType(), varDouble);
  EXPECT_EQ(result->Value().AsDouble(), 3.0);
}

TEST(VqFunctionLibrary, CurrentDateAndTimeComeFromTheClock) {
  // The date is a whole number of days and the time a fraction of one, here about 0.563, so their
  // sum is a single moment.
  const TDateTime now = EncodeDate(1995, 3, 4) + EncodeTime(13, 30, 55, 250);
  TFixedClock clock(now);
  // The clock is declared before the scope and so is destroyed after it.
  TClockScope scope(clock);
  EXPECT_EQ(TScript("FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', CurrentDateTime)").Run(),
            "1995-03-04 13:30:55.250");
  EXPECT_EQ(TScript("FormatDateTime('yyyy-mm-dd hh:nn', CurrentDate)").Run(), "1995-03-04 00:00");
  // Formatting hours and minutes would hide a day part left in CurrentTime. Int of about 0.563 is
  // 0, which shows there is none.
  EXPECT_EQ(TScript("FloatToStr(Int(CurrentTime))").Run(), "0");
  EXPECT_EQ(TScript("FormatDateTime('hh:nn:ss', CurrentTime)").Run(), "13:30:55");
}

TEST(VqFunctionLibrary, FileTestsTellFilesFromDirectoriesAndFollowLinks) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillary-files-XXXXXX").string();
  // mkdtemp writes the final name over the X characters in place, so root may be taken from
  // pattern only after this call. Going on after a failure would use a directory that was not
  // made.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path root = pattern;
  std::filesystem::create_directory(root / "dir");
  { std::ofstream(root / "file.txt") << "x"; }
  std::filesystem::create_symlink(root / "file.txt", root / "file-link");
  std::filesystem::create_directory_symlink(root / "dir", root / "dir-link");
  // A link may be created without its target. FileExists follows it, finds nothing there and must
  // answer False.
  std::filesystem::create_symlink(root / "gone", root / "dangling");
  const auto test = [&](const char* aFunction, const char* aName) {
    return TScript(std::string(aFunction) + "('" + (root / aName).string() + "')").Run();
  };
  EXPECT_EQ(test("FileExists", "file.txt"), "True");
  EXPECT_EQ(test("FileExists", "file-link"), "True");
  EXPECT_EQ(test("FileExists", "dir"), "False");
  EXPECT_EQ(test("FileExists", "dangling"), "False");
  EXPECT_EQ(test("FileExists", "none"), "False");
  EXPECT_EQ(test("DirectoryExists", "dir"), "True");
  EXPECT_EQ(test("DirectoryExists", "dir-link"), "True");
  EXPECT_EQ(test("DirectoryExists", "file.txt"), "False");
  // A name written with backslashes is found too.
  std::string backslashed = (root / "file.txt").string();
  for (char& c : backslashed)
    if (c == '/') c = '\\';
  EXPECT_EQ(TScript("FileExists('" + backslashed + "')").Run(), "True");
  // The checks above use EXPECT, so a mismatch does not skip this cleanup. Links are removed
  // themselves, not followed.
  std::filesystem::remove_all(root);
}

TEST(VqFunctionLibrary, TextIsMeasuredWithTheGivenFont) {
  TOwned<TFont> font(NewObject<TFont>());
  font->SetName(u"DejaVu Sans");
  font->SetSize(20);
  // The expected sizes are measured with the same font through the helper functions, so the test
  // holds no fixed numbers that would change with the installed fonts.
  const std::string width = std::to_string(kwGetSpTextWidth(font.get(), u"Hello"));
  const std::string height = std::to_string(kwGetSpTextHeight(font.get(), u"Hello"));
  EXPECT_EQ(TScript("TextWidth(Font1, 'Hello')").With(u"Font1", font.get()).Run(), width);
  EXPECT_EQ(TScript("TextHeight(Font1, 'Hello')").With(u"Font1", font.get()).Run(), height);
  // Equal results alone would also pass if every text measured the same, so a shorter text has to
  // come out narrower.
  EXPECT_GT(std::stoi(width), std::stoi(TScript("TextWidth(Font1, 'Hi')").With(u"Font1", font.get()).Run()));

  // Something that is no font is refused rather than read as one.
  TOwned<TStringList> list(NewObject<TStringList>());
  EXPECT_EQ(TScript("TextWidth(List1, 'Hello')").With(u"List1", list.get()).Error(), "ECodeError");
}

// Records each message with the thread that showed it, and takes a while to be closed.
class TSlowDialogs : public IDialogService {
 public:
  TModalResult MessageDialog(const TMessageDialogRequest& aRequest) override {
    Requests.push_back(aRequest);
    Threads.push_back(std::this_thread::get_id());
    // The pause comes before Closed is set, so a worker that did not wait for the box would most
    // likely resume while Closed is still false.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Closed = true;
    return mrOk;
  }
  std::vector<TMessageDialogRequest> Requests;
  std::vector<std::thread::id> Threads;
  // Atomic because the worker reads it in the threaded part of the test, while the main thread is
  // the one that sets it.
  std::atomic<bool> Closed{false};
};

class TDialogScope {
 public:
  // Declared after the service it installs, the scope is destroyed first, also when an ASSERT
  // leaves the test early.
  explicit TDialogScope(IDialogService& aService) { SetDialogService(&aService); }
  ~TDialogScope() { SetDialogService(nullptr); }
};

TEST(VqFunctionLibrary, ShowMessageShowsOnTheMainThread) {
  TSlowDialogs dialogs;
  TDialogScope scope(dialogs);
  TOwned<TvqProgram> program =
      CompiledProgram("procedure P;\nbegin\n  ShowMessage('Hello ' + 'there');\nend;\n");
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);

  // On the main thread the box is shown at once.
  program->Execute();
  ASSERT_EQ(dialogs.Requests.size(), 1u);
  EXPECT_EQ(dialogs.Requests[0].Message, u"Hello there");
  EXPECT_EQ(dialogs.Requests[0].Buttons, TMsgDlgButtons{mbOK});
  EXPECT_EQ(dialogs.Threads[0], std::this_thread::get_id());

  // From a worker the main thread shows it, and the worker waits until it is closed.
  dialogs.Closed = false;
  std::atomic<bool> finished{false};
  bool closedWhenResumed = false;
  // The order matters: closedWhenResumed is a plain bool, written before finished is set and read
  // by the test only after join.
  std::thread worker([&] {
    program->Execute();
    closedWhenResumed = dialogs.Closed;
    finished = true;
  });
  // The main thread must keep calling CheckSynchronize, which runs the calls that other threads
  // hand to it. Joining first would leave the worker waiting for the box and the main thread
  // waiting for the worker.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!finished && std::chrono::steady_clock::now() < deadline) CheckSynchronize(10);
  worker.join();
  ASSERT_EQ(dialogs.Requests.size(), 2u);
  EXPECT_EQ(dialogs.Threads[1], std::this_thread::get_id());
  EXPECT_TRUE(closedWhenResumed);
}

TEST(VqFunctionLibrary, MessageBeepPlaysTheAlert) {
  TCountingAlertSoundService sound;
  SetAlertSoundService(&sound);
  TOwned<TvqProgram> program = CompiledProgram("procedure P;\nbegin\n  MessageBeep;\n  MessageBeep;\nend;\n");
  ASSERT_TRUE(program->Compiled()) << ErrorsOf(*program);
  program->Execute();
  // The service is a local variable, so it is taken out before the test ends. The counter can
  // still be read afterwards.
  SetAlertSoundService(nullptr);
  EXPECT_EQ(sound.Count, 2);
}

}  // namespace
