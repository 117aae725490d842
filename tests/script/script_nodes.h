// Small nodes for the tree and value tests: counted statements and values, a parent that files
// some children in a list of its own, and a stand-in program that owns a throw-away bin.
#pragma once

#include "script/compiler/vqClass.h"
#include "script/values/vqClassValue.h"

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

}  // namespace quillary::testing
