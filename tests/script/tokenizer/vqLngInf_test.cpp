/*
 * Checks the lookup between reserved words or symbols and token kinds, and the string lists that
 * carry a language record with each entry. The static lookups are tried in both directions, then
 * through a list instance that builds records from its own entries. The later list tests follow
 * record ownership through copying, deleting and merging, where a mistake shows as a double free
 * or a leak and not always as a failed expectation. The last test calls the static lookup from
 * several threads at once.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/base/strings.h"
#include "script/tokenizer/vqLngInf.h"

using namespace quillary;

TEST(VqReservedWords, WordsAndSymbolsInAnyCase) {
  struct {
    const Char* Word;
    TvqTokenType Kind;
  } const cases[] = {
      {u"begin", ttBegin},
      {u"BEGIN", ttBegin},
      {u"Begin", ttBegin},
      {u"in", ttIn},
      {u"^", ttUpArrow},
      {u":=", ttColonEqual},
      {u"..", ttDotDot},
      {u"<>", ttNe},
      {u"DownTo", ttDownTo},
      {u"xor", ttXor},
      // Not reserved: type names, the constants and the flow words of the built-in library.
      {u"string", ttUnknown},
      {u"integer", ttUnknown},
      {u"nil", ttUnknown},
      {u"true", ttUnknown},
      {u"false", ttUnknown},
      {u"result", ttUnknown},
      {u"exit", ttUnknown},
      {u"break", ttUnknown},
      {u"", ttUnknown},
      {u"begi", ttUnknown},
      {u"begins", ttUnknown},
      {u"=:", ttUnknown},
      // Only ASCII letters fold: accented and full-width look-alikes are other words.
      {u"b\u00E9gin", ttUnknown},
      {u"\uFF42\uFF45\uFF47\uFF49\uFF4E", ttUnknown},
      {u"\u0130N", ttUnknown},
  };
  for (const auto& c : cases) {
    // Starts as a kind that no row expects, so a lookup that misses must write ttUnknown itself;
    // leaving the variable alone would fail the second expectation.
    TvqTokenType kind = ttString;
    EXPECT_EQ(TvqReservedWordInfoList::IsReservedWord(c.Word, kind), c.Kind != ttUnknown)
        << UTF8Encode(c.Word);
    EXPECT_EQ(kind, c.Kind) << UTF8Encode(c.Word);
  }
}

TEST(VqReservedWords, EverySymbolAndKeywordKindHasItsText) {
  // Relies on symbols and keywords forming one unbroken run of ordinals, ttUpArrow to ttXor. A
  // kind without text inside that run stops the test here.
  for (int k = ttUpArrow; k <= ttXor; ++k) {
    String word;
    ASSERT_TRUE(TvqReservedWordInfoList::IsReservedWordTokenType(TvqTokenType(k), word)) << k;
    TvqTokenType back;
    // Looking the text up again must lead back to the same kind, which also proves that no two
    // kinds share a text.
    ASSERT_TRUE(TvqReservedWordInfoList::IsReservedWord(word, back));
    EXPECT_EQ(back, k);
  }
  // The old content shows that a failed lookup empties the output string and does not merely
  // return false.
  String word = u"stale";
  EXPECT_FALSE(TvqReservedWordInfoList::IsReservedWordTokenType(ttIdentifier, word));
  EXPECT_EQ(word, u"");
  EXPECT_TRUE(TvqReservedWordInfoList::IsReservedWordTokenType(ttColonEqual, word));
  EXPECT_EQ(word, u":=");
}

TEST(VqReservedWords, ACopyIsSortedWithRecordsBuiltFromItsEntries) {
  TOwned<TvqReservedWordInfoList> list(
      static_cast<TvqReservedWordInfoList*>(TvqReservedWordInfoList::StaticClass().Create()));
  // One entry per kind from ttUpArrow (11) to ttXor (58): 58 - 11 + 1 = 48. Adding a keyword
  // changes this number.
  ASSERT_EQ(list->Count(), 48);
  // A strict less-than rules out equal neighbours as well as wrong order, so the list holds no
  // duplicates.
  for (Integer i = 1; i < list->Count(); ++i)
    EXPECT_LT(CompareText(list->Strings(i - 1), list->Strings(i)), 0);

  TvqLangInfoRec info;
  // The query is in upper case, but the record carries the spelling stored in the list.
  ASSERT_TRUE(list->GetLangInfoForName(u"WHILE", info));
  EXPECT_EQ(info.LangKind, vqlkReservedWord);
  EXPECT_EQ(info.Name, u"while");
  EXPECT_EQ(info.EditorText, u"while");
  // For a reserved word TypeData holds the token kind; the fields that have no meaning for it stay
  // empty, null or zero.
  EXPECT_EQ(info.TypeData, ttWhile);
  EXPECT_EQ(info.Category, u"");
  EXPECT_EQ(info.Description, u"");
  EXPECT_EQ(info.ClassType, nullptr);
  EXPECT_EQ(info.TypeData2, 0);
}

TEST(VqLangInfoList, RecordsByNameFirstMatchWins) {
  TvqLangInfoList list;
  list.AddLangInfo(vqlkFunction, u"Math", u"Abs", u"Abs(X)", u"Abs()");
  list.AddLangInfo(vqlkConst, u"First", u"Pi", u"3.14", u"Pi");
  // Differs from the entry before only in case. Both match the query "pi", so the category tells
  // which of the two was found.
  list.AddLangInfo(vqlkConst, u"Second", u"PI", u"", u"PI");

  TvqLangInfoRec info;
  ASSERT_TRUE(list.GetLangInfoForName(u"pi", info));
  EXPECT_EQ(info.Category, u"First");
  EXPECT_EQ(info.LangKind, vqlkConst);
  EXPECT_EQ(info.Description, u"3.14");
  EXPECT_EQ(info.ClassType, nullptr);
  EXPECT_EQ(info.TypeData, 0);

  list.RemoveLangInfo(u"PI");  // the first of the two goes, and its record with it
  ASSERT_EQ(list.Count(), 2);
  ASSERT_TRUE(list.GetLangInfoForName(u"Pi", info));
  EXPECT_EQ(info.Category, u"Second");

  list.RemoveLangInfo(u"Missing");
  EXPECT_EQ(list.Count(), 2);
  // Unlike the reserved-word lookups, a miss here leaves the caller's record as it was.
  info.Name = u"untouched";
  EXPECT_FALSE(list.GetLangInfoForName(u"Missing", info));
  EXPECT_EQ(info.Name, u"untouched");
  EXPECT_EQ(list.GetLangInfo(0).EditorText, u"Abs()");
  EXPECT_THROW(list.GetLangInfo(5), EStringListError);
}

TEST(VqLangInfoList, CopiesOwnTheirRecordsAndRemovedEntriesFreeThem) {
  TvqLangInfoList source;
  source.AddLangInfo(vqlkFunction, u"Math", u"Abs", u"Abs(X)", u"Abs()");
  source.AddLangInfo(vqlkConst, u"Consts", u"Pi", u"3.14", u"Pi");
  {
    TvqLangInfoList copy;
    copy.Assign(source);  // each list frees only its own records (no double free)
    ASSERT_EQ(copy.Count(), 2);
    // Different pointers under equal contents show that Assign cloned the records and did not
    // share them.
    EXPECT_NE(copy.Objects(0), source.Objects(0));
    EXPECT_EQ(copy.GetLangInfo(1).Description, u"3.14");
    copy.Delete(0);  // the record goes with its entry (no leak)
    copy.Clear();
  }
  TvqReservedWordInfoList words;
  TvqLangInfoList fromWords;
  fromWords.AddStrings(words);  // records built from the kinds, not the kinds taken as records
  ASSERT_EQ(fromWords.Count(), words.Count());
  EXPECT_EQ(fromWords.GetLangInfo(0).LangKind, vqlkReservedWord);
  TStringList plain;
  // An object that is no language record. The test keeps ownership and frees it below, so a list
  // that adopted it would free it a second time.
  TObject* foreign = NewObject<TObject>();
  plain.AddObject(u"x", foreign);
  fromWords.AddStrings(plain);  // another list's objects are never taken over
  EXPECT_EQ(fromWords.Objects(fromWords.Count() - 1), nullptr);
  foreign->Free();
  // The source must still be readable after the copy and its records are gone.
  EXPECT_EQ(source.GetLangInfo(0).Name, u"Abs");
}

TEST(VqReservedWords, LookupsFromManyThreads) {
  std::vector<std::thread> threads;
  // One counter per thread, so the threads write to separate elements and need no lock; the totals
  // are read only after the joins.
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong] {
      for (int i = 0; i < 2000; ++i) {
        TvqTokenType kind;
        // Odd rounds look up a word in mixed case and even rounds a symbol, so both sorts of entry
        // are hit at the same time.
        if (!TvqReservedWordInfoList::IsReservedWord(i % 2 ? u"Repeat" : u"<=", kind) ||
            kind != (i % 2 ? ttRepeat : ttLe))
          ++wrong[t];
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
}
