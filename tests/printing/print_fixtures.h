// A fresh in-memory spooler for one test: the printer list is rebuilt on it, and the backend the
// test found is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "core/corelib.h"

namespace quillary::testing {

class MemorySpoolerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto spooler = std::make_unique<TMemoryPrintBackend>();
    Spooler = spooler.get();
    FSaved = SetPrintBackend(std::move(spooler));
    FSavedSeparator = kwFormatSettings().DecimalSeparator;
  }
  void TearDown() override {
    SetPrintBackend(std::move(FSaved));
    kwPrinters()->Refresh();
    kwFormatSettings().DecimalSeparator = FSavedSeparator;
  }

  // Adds printers and makes the list see them.
  void Install(std::initializer_list<TMemoryPrinter> aPrinters,
               std::optional<String> aDefault = std::nullopt) {
    for (const auto& p : aPrinters) Spooler->AddPrinter(p);
    Spooler->SetDefaultPrinter(aDefault);
    kwPrinters()->Refresh();
  }

  static std::vector<String> Lines(TStrings* aStrings) {
    std::vector<String> lines;
    for (Integer i = 0; i < aStrings->Count(); ++i) lines.push_back(aStrings->Strings(i));
    return lines;
  }

  TMemoryPrintBackend* Spooler = nullptr;

 private:
  std::unique_ptr<TPrintBackend> FSaved;
  Char FSavedSeparator = u'.';
};

}  // namespace quillary::testing
