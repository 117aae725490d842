// Small nodes for the tree and value tests: counted statements and values, a parent that files
// some children in a list of its own, and a stand-in program that owns a throw-away bin.
#pragma once

#include <cmath>
#include <string>

#include "platform/base/strings.h"
#include "script/compiler/vqClass.h"
#include "script/values/vqClassValue.h"
#include "script/values/vqValue.h"

namespace quillary::testing {

// A statement that counts its live instances.
class TCountedNode : public TvqStatement {
  QUILLARY_CLASS(TCountedNode, TvqStatement)
 public:
  static inline int Live = 0;
  TCountedNode() { ++Live; }
  void Build(TvqProgram*, TvqToken*) override {}
  TvqValue* Execute() override { return nullptr; }

 protected:
  ~TCountedNode() override { --Live; }
};

// A value that counts its live instances.
class TCountedValue : public TvqValue {
  QUILLARY_CLASS(TCountedValue, TvqValue)
 public:
  static inline int Live = 0;
  TCountedValue() { ++Live; }

 protected:
  ~TCountedValue() override { --Live; }
};

// Files children of type 15 in a list of its own, as a program does with its local variables.
class TFilingNode : public TCountedNode {
  QUILLARY_CLASS(TFilingNode, TCountedNode)
 public:
  std::vector<TvqRelative*> Locals;

  void BeforeDestruction() override {
    while (!Locals.empty()) Locals.back()->Free();
    inherited::BeforeDestruction();
  }
  void AddChild(TvqRelative* aChild) override {
    if (aChild->ChildType() == vqctLocalVariable)
      Locals.push_back(aChild);
    else
      inherited::AddChild(aChild);
  }
  Integer RemoveChild(TvqRelative* aChild) override {
    for (std::size_t i = 0; i < Locals.size(); ++i)
      if (Locals[i] == aChild) {
        Locals.erase(Locals.begin() + static_cast<std::ptrdiff_t>(i));
        return static_cast<Integer>(i);
      }
    return inherited::RemoveChild(aChild);
  }
};

// Stands in for the program class: answers the program hooks and owns a bin. The program pointer
// it hands out only marks the node; nothing dereferences it as a program.
class TFakeProgram : public TCountedNode {
  QUILLARY_CLASS(TFakeProgram, TCountedNode)
 public:
  String Name = u"DetailBeforePrint";
  TOwned<TvqThrowAwayBin> Bin{NewObject<TvqThrowAwayBin>()};

  void BeforeDestruction() override {
    Bin.reset();
    inherited::BeforeDestruction();
  }
  TvqProgram* AsProgram() override { return reinterpret_cast<TvqProgram*>(this); }
  TvqThrowAwayBin* ProgramThrowAwayBin() override { return Bin.get(); }
  String GetProgramName() const override { return Name; }
};

// A new free-standing value from a short text form: "i:5" Integer, "l:5" Int64, "f:1.5" Single, "d:1.5"
// Double, "e:1.5" Extended, "c:1.5" Currency, "s:abc" String, "ch:a" Char, "b:1" Boolean,
// "dt:1.5" date-time, "da:1.5" date, "t:0.5" time, "v:5" / "vs:abc" / "vb:1" / "vnull" / "vempty"
// variants, "en:3" enumeration of type TkwUnitType; "nil" gives nil.
inline TvqValue* MakeValue(const std::string& aForm) {
  const auto colon = aForm.find(':');
  const std::string kind = aForm.substr(0, colon);
  const std::string text = colon == std::string::npos ? std::string() : aForm.substr(colon + 1);
  const String wide = UTF8ToString(text);
  auto number = [&] { return std::stod(text); };
  if (kind == "nil") return nullptr;
  if (kind == "i") return NewObject<TvqIntegerValue>(static_cast<Integer>(std::stol(text)));
  if (kind == "l") return NewObject<TvqInt64Value>(static_cast<Int64>(std::stoll(text)));
  if (kind == "f") return NewObject<TvqSingleValue>(number());
  if (kind == "d") return NewObject<TvqDoubleValue>(number());
  if (kind == "e") return NewObject<TvqExtendedValue>(number());
  if (kind == "c") return NewObject<TvqCurrencyValue>(Currency::FromRaw(std::llround(number() * 10000)));
  if (kind == "s") return NewObject<TvqStringValue>(wide);
  if (kind == "ch") return NewObject<TvqCharValue>(wide.empty() ? Char(0) : wide[0]);
  if (kind == "b") return NewObject<TvqBooleanValue>(text == "1");
  if (kind == "dt") return NewObject<TvqDateTimeValue>(number());
  if (kind == "da") return NewObject<TvqDateValue>(number());
  if (kind == "t") return NewObject<TvqTimeValue>(number());
  if (kind == "v") return NewObject<TvqVariantValue>(Variant(static_cast<int>(std::stol(text))));
  if (kind == "vd") return NewObject<TvqVariantValue>(Variant(number()));
  if (kind == "vs") return NewObject<TvqVariantValue>(Variant(wide));
  if (kind == "vb") return NewObject<TvqVariantValue>(Variant(text == "1"));
  if (kind == "vnull") return NewObject<TvqVariantValue>(Null());
  if (kind == "vempty") return NewObject<TvqVariantValue>(Variant());
  if (kind == "en") return NewObject<TvqEnumValue>(u"TkwUnitType", static_cast<Integer>(std::stol(text)));
  throw std::invalid_argument("bad value text " + aForm);
}

// A program with a bin and literal values hung below it, as the compiler leaves them.
class TValueFixture {
 public:
  TOwned<TFakeProgram> Program{NewObject<TFakeProgram>()};
  // A literal owned by the program; nil for "nil".
  TvqValue* Literal(const std::string& aForm) {
    TvqValue* value = MakeValue(aForm);
    if (value) value->SetParent(Program.get());
    return value;
  }
  TvqThrowAwayBin* Bin() { return Program->Bin.get(); }
};

// "<class> <text>" of a value, "nil" for none.
inline std::string Describe(TvqValue* aValue) {
  if (!aValue) return "nil";
  return UTF8Encode(aValue->ClassName() + u" " + aValue->AsString());
}

}  // namespace quillary::testing
