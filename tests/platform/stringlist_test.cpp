/*
 * Pins down how TStringList behaves: order and search, duplicates, object ownership, conversion to
 * and from text, name=value lines, change events, copying and files. Tests fill a list through
 * SetLines and compare the UTF-8 result of Lines with a literal list. Settings such as Sorted,
 * Duplicates, CaseSensitive and the delimiter change what the same call does, so a test sets them
 * before the call that depends on them. The file tests get a new folder for each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace quillary {
namespace {

// Copies the lines as UTF-8, so that a whole list can be compared at once and a failed check
// prints readable text.
std::vector<std::string> Lines(const TStrings& aList) {
  std::vector<std::string> result;
  for (Integer i = 0; i < aList.Count(); ++i) result.push_back(UTF8Encode(aList.Strings(i)));
  return result;
}

// Fills the list through Add, so the list's own rules apply. A sorted list puts the lines in
// order, and with duplicates ignored it may end up with fewer lines than were given.
void SetLines(TStrings& aList, std::initializer_list<const char*> aLines) {
  aList.Clear();
  for (const char* s : aLines) aList.Add(Str(s));
}

using V = std::vector<std::string>;

// Counts its own destruction in an int that belongs to the test. The object keeps a reference, so
// the counter has to outlive it.
class TTracked : public TObject {
  QUILLARY_CLASS(TTracked, TObject)
 public:
  explicit TTracked(int& aFrees) : FFrees(aFrees) {}
  void BeforeDestruction() override { ++FFrees; }

 private:
  int& FFrees;
};

TEST(StringListTest, SortIsLocaleAwareAndIgnoresCaseByDefault) {
  TStringList list;
  SetLines(list, {"b", "é", "Z", "a", "f", "e", "A"});
  list.Sort();
  // Accented letters sit with their base letter, not after 'z'; equal lines keep their order.
  EXPECT_EQ(Lines(list), (V{"a", "A", "b", "e", "é", "f", "Z"}));

  TStringList sorted;
  sorted.SetDuplicates(dupAccept);
  sorted.SetSorted(true);
  for (const char* s : {"b", "a", "c", "B"}) sorted.Add(Str(s));
  // "B" equals "b" when case is ignored. It was added last but stands first of the two, because a
  // sorted list inserts a new line before the lines equal to it.
  EXPECT_EQ(Lines(sorted), (V{"a", "B", "b", "c"}));
}

TEST(StringListTest, FindAnswersTheIndexOrTheInsertionPoint) {
  TStringList list;
  list.SetSorted(true);
  SetLines(list, {"cherry", "apple", "banana"});
  struct Case {
    const char* key;
    bool found;
    Integer index;
  };
  // The sorted list is apple, banana, cherry. "blueberry" would go between banana and cherry, so
  // its index is 2, and "zucchini" gets 3, which is the line count.
  for (const Case& c : {Case{"apple", true, 0}, Case{"BANANA", true, 1}, Case{"aardvark", false, 0},
                        Case{"blueberry", false, 2}, Case{"zucchini", false, 3}}) {
    // The value -2 is neither a valid index nor the usual -1, so the check shows that Find sets
    // the index on a miss too.
    Integer index = -2;
    EXPECT_EQ(list.Find(Str(c.key), index), c.found) << c.key;
    EXPECT_EQ(index, c.index) << c.key;
  }
  EXPECT_EQ(list.IndexOf(u"Cherry"), 2);
  EXPECT_EQ(list.IndexOf(u"kiwi"), -1);

  // With duplicates accepted, Find answers the first of the equal lines.
  TStringList dups;
  dups.SetDuplicates(dupAccept);
  dups.SetSorted(true);
  // Sorting gives a, b, b, b, c, so the first b is at 1. A binary search that stopped at its first
  // hit could answer 2.
  SetLines(dups, {"b", "b", "b", "a", "c"});
  Integer index;
  ASSERT_TRUE(dups.Find(u"b", index));
  EXPECT_EQ(index, 1);

  // An unsorted list is searched line by line.
  TStringList unsorted;
  SetLines(unsorted, {"c", "a", "b"});
  ASSERT_TRUE(unsorted.Find(u"b", index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(unsorted.Find(u"d", index));
  // A miss in an unsorted list gives the line count, the place where the line would be appended.
  EXPECT_EQ(index, 3);
}

TEST(StringListTest, DuplicatesOnASortedList) {
  TStringList list;
  list.SetSorted(true);
  list.Add(u"b");
  list.Add(u"a");
  // "B" matches the "b" at index 1 because case is ignored, so the count stays at 2.
  EXPECT_EQ(list.Add(u"B"), 1);  // dupIgnore: answers the line that is there
  EXPECT_EQ(list.Count(), 2);
  list.SetDuplicates(dupError);
  try {
    list.Add(u"A");
    FAIL() << "no error";
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "String list does not allow duplicates");
  }
  list.SetCaseSensitive(true);
  EXPECT_NO_THROW(list.Add(u"A"));  // differs by case only
  EXPECT_EQ(list.Count(), 3);
  TStringList unsorted;
  unsorted.SetDuplicates(dupError);
  unsorted.Add(u"x");
  // The duplicate rule is applied to sorted lists. An unsorted list accepts a repeated line even
  // with dupError.
  EXPECT_NO_THROW(unsorted.Add(u"x"));
}

TEST(StringListTest, SortedListRefusesPlacedEditsAndKeepsItsLines) {
  TStringList list;
  list.SetSorted(true);
  SetLines(list, {"a", "b", "c"});
  // Runs one edit and checks the message as well as the exception type. ADD_FAILURE records a
  // failure without leaving the test, so the edits after it are still tried.
  auto expectSortedError = [&](auto call) {
    try {
      call();
      ADD_FAILURE() << "no error";
    } catch (const EStringListError& e) {
      EXPECT_STREQ(e.what(), "Operation not allowed on sorted list");
    }
  };
  expectSortedError([&] { list.Insert(0, u"z"); });
  expectSortedError([&] { list.SetStrings(0, u"z"); });
  expectSortedError([&] { list.Move(0, 2); });
  EXPECT_EQ(Lines(list), (V{"a", "b", "c"}));
}

TEST(StringListTest, IndexErrors) {
  TStringList list;
  list.Add(u"a");
  try {
    // With one line, 1 is the first index out of range, and the message has to name the index that
    // was asked for.
    list.Strings(1);
    FAIL() << "no error";
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (1)");
  }
  EXPECT_THROW(list.Objects(-1), EStringListError);
  EXPECT_THROW(list.Delete(1), EStringListError);
  // Insert may use the index just past the last line, here 1, so 2 is the first one it refuses.
  EXPECT_THROW(list.Insert(2, u"x"), EStringListError);
  EXPECT_THROW(list.Exchange(0, 1), EStringListError);
  EXPECT_THROW(list.Move(0, 1), EStringListError);
  EXPECT_EQ(Lines(list), (V{"a"}));
}

TEST(StringListTest, ObjectsTravelWithTheirLines) {
  int frees = 0;
  TTracked* a = new TTracked(frees);
  TTracked* b = new TTracked(frees);
  TTracked* c = new TTracked(frees);
  {
    // The argument makes the list own its objects: it frees them when their lines are deleted and
    // when the list itself is destroyed.
    TStringList list(true);
    list.AddObject(u"b", b);
    list.AddObject(u"c", c);
    list.InsertObject(0, u"a", a);
    // The lines are a, b, c at this point. The exchange gives c, b, a, and moving the first line
    // to index 1 gives b, c, a.
    list.Exchange(0, 2);
    list.Move(0, 1);
    EXPECT_EQ(Lines(list), (V{"b", "c", "a"}));
    // Switching Sorted on orders the lines already there, and their objects have to move with
    // them.
    list.SetSorted(true);
    EXPECT_EQ(Lines(list), (V{"a", "b", "c"}));
    EXPECT_EQ(list.Objects(0), a);
    EXPECT_EQ(list.Objects(1), b);
    EXPECT_EQ(list.IndexOfObject(c), 2);
    list.Delete(0);
    EXPECT_EQ(frees, 1);
  }
  // Delete freed one object, and the end of the block freed the two that remained.
  EXPECT_EQ(frees, 3);

  int kept = 0;
  // The test owns this object, so the list may not free it in any of the three ways tried below:
  // Delete, Clear and its own destruction. The count is read before the TOwned releases the
  // object, which would raise it to 1. The counter is declared first and therefore outlives it.
  TOwned<TTracked> d(new TTracked(kept));
  {
    TStringList notOwning;
    notOwning.AddObject(u"d", d.get());
    notOwning.Delete(0);
    notOwning.AddObject(u"d", d.get());
    notOwning.Clear();
    notOwning.AddObject(u"d", d.get());
  }
  EXPECT_EQ(kept, 0);
}

TEST(StringListTest, TextJoinsWithCrLfAndSplitsAtAnyBreak) {
  struct Case {
    const char* text;
    V lines;
  };
  // A break ends a line and does not start another, so "\n\n" gives two empty lines, not three,
  // and "a\r\nb\r\n" gives two lines. CR LF is one break, but CR CR is two. In "a\n\r\nb" the LF
  // ends "a" and the CR LF ends an empty line.
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\rc", {"a", "b", "c"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"\r\n", {""}},
      {"\n\n", {"", ""}},
  };
  TStringList list;
  for (const Case& c : cases) {
    list.SetText(Str(c.text));
    EXPECT_EQ(Lines(list), c.lines) << c.text;
  }
  SetLines(list, {"a", "", "b"});
  // The last line gets a CR LF as well, so the text of a list with lines ends with a break.
  EXPECT_EQ(list.Text(), u"a\r\n\r\nb\r\n");
}

TEST(StringListTest, DelimitedTextQuotesWhatWouldNotReadBack) {
  struct Case {
    V lines;
    const char* comma;
  };
  // A list with one empty line is written as a pair of quotes, because empty text reads back as no
  // lines. Next to other lines the comma is enough, so "a" and an empty line become "a,". A space,
  // a comma, a quote or a tab in a line makes it quoted, and a quote inside is doubled.
  const Case cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a", "b"}, "a,b"},
      {{"a b", "c,d", "e\"f", "g\th"}, "\"a b\",\"c,d\",\"e\"\"f\",\"g\th\""},
      {{"a", ""}, "a,"},
      {{"", "a"}, ",a"},
  };
  TStringList list, back;
  for (const Case& c : cases) {
    list.Clear();
    for (const std::string& s : c.lines) list.Add(Str(s));
    EXPECT_EQ(UTF8Encode(list.CommaText()), c.comma);
    back.SetCommaText(list.CommaText());
    EXPECT_EQ(Lines(back), c.lines) << c.comma;
  }
}

TEST(StringListTest, ParsingDelimitedText) {
  struct Case {
    Char delimiter;
    bool strict;
    const char* text;
    V lines;
  };
  // Without the strict setting, spaces separate lines too and those around a delimiter are
  // dropped. With it, spaces belong to the lines and just the delimiter splits, so " a b ;c;"
  // keeps its spaces and ends with an empty line. A quote that is not closed takes the rest of the
  // text.
  const Case cases[] = {
      {u',', false, "  a , b c,\"d \"\"e\"\"\"", {"a", "b", "c", "d \"e\""}},
      {u',', false, "\"unclosed, still", {"unclosed, still"}},
      {u',', false, "a,,b", {"a", "", "b"}},
      {u';', true, " a b ;c;", {" a b ", "c", ""}},
      {u';', false, "a b;c", {"a", "b", "c"}},
      {u' ', false, "a  b", {"a", "b"}},
  };
  TStringList list;
  for (const Case& c : cases) {
    // Both settings have to be in place before the text is assigned, since it is split at that
    // moment.
    list.SetDelimiter(c.delimiter);
    list.SetStrictDelimiter(c.strict);
    list.SetDelimitedText(Str(c.text));
    EXPECT_EQ(Lines(list), c.lines) << c.text;
  }
  list.SetDelimiter(u';');
  list.SetStrictDelimiter(true);
  SetLines(list, {"a b", "c;d"});
  // In strict mode a space needs no quotes, but the delimiter inside a line still does.
  EXPECT_EQ(list.DelimitedText(), u"a b;\"c;d\"");
}

TEST(StringListTest, NamesAndValues) {
  TStringList list;
  // The first separator splits a line, so "Bee=2=3" has the name Bee and the value 2=3. A line
  // without a separator has neither name nor value, and "=empty name" has a value but an empty
  // name.
  SetLines(list, {"a=1", "Bee=2=3", "plain", "=empty name"});
  EXPECT_EQ(list.Names(1), u"Bee");
  EXPECT_EQ(list.Names(2), u"");
  EXPECT_EQ(list.Values(u"BEE"), u"2=3");
  EXPECT_EQ(list.Values(u"plain"), u"");
  EXPECT_EQ(list.ValueFromIndex(2), u"");
  EXPECT_EQ(list.ValueFromIndex(3), u"empty name");
  EXPECT_EQ(list.IndexOfName(u"A"), 0);
  // The three calls take three paths: a known name has its line replaced, a new name is appended,
  // and an empty value deletes the line. Names match without regard to case, so "bee" removes the
  // line "Bee=2=3".
  list.SetValues(u"a", u"9");
  list.SetValues(u"new", u"4");
  list.SetValues(u"bee", u"");
  EXPECT_EQ(Lines(list), (V{"a=9", "plain", "=empty name", "new=4"}));
  list.SetNameValueSeparator(u':');
  list.Add(u"k:v");
  EXPECT_EQ(list.Values(u"k"), u"v");

  TStringList sorted;
  sorted.SetSorted(true);
  SetLines(sorted, {"a=1", "m=2"});
  // Setting a value works on a sorted list, where SetStrings raises an error. The changed or new
  // line goes to its sorted place, so "b=3" lands between the others.
  sorted.SetValues(u"a", u"9");
  sorted.SetValues(u"b", u"3");
  EXPECT_EQ(Lines(sorted), (V{"a=9", "b=3", "m=2"}));
}

// Receives both events of a list and counts them apart. It also keeps the last sender, so a test
// can check that the list passes itself.
class TChangeCounter {
 public:
  void Changing(TObject*) { ++changing; }
  void Change(TObject* aSender) {
    ++changes;
    sender = aSender;
  }
  int changing = 0;
  int changes = 0;
  TObject* sender = nullptr;
};

TEST(StringListTest, ChangeEventsOncePerChangeOrUpdate) {
  TStringList list;
  TChangeCounter counter;
  list.SetOnChanging(MakeMethod<&TChangeCounter::Changing>(&counter));
  list.SetOnChange(MakeMethod<&TChangeCounter::Change>(&counter));
  list.Add(u"a");
  list.SetStrings(0, u"b");
  EXPECT_EQ(counter.changing, 2);
  EXPECT_EQ(counter.changes, 2);
  EXPECT_EQ(counter.sender, &list);
  // Two nested updates with two edits inside count as one change. The first EndUpdate closes the
  // inner level and reports nothing; the second raises OnChange, and OnChanging has also gone up
  // by just one.
  list.BeginUpdate();
  list.BeginUpdate();
  list.Add(u"c");
  list.Delete(0);
  list.EndUpdate();
  EXPECT_EQ(counter.changes, 2);
  list.EndUpdate();
  EXPECT_EQ(counter.changing, 3);
  EXPECT_EQ(counter.changes, 3);
  // Assigning three lines at once is one change, not one per line.
  list.SetText(u"x\ny\nz");
  EXPECT_EQ(counter.changes, 4);
}

TEST(StringListTest, AssignAddStringsEquals) {
  TStringList a, b;
  SetLines(a, {"x", "y"});
  a.SetDelimiter(u';');
  b.Add(u"old");
  b.Assign(a);
  EXPECT_TRUE(b.Equals(a));
  EXPECT_EQ(b.Delimiter(), u';');
  // Adding a list to itself has to stop after the two lines it had at the start. A loop that
  // followed the growing count would not end.
  b.AddStrings(b);
  EXPECT_EQ(Lines(b), (V{"x", "y", "x", "y"}));
  EXPECT_FALSE(b.Equals(a));
  // Assigning a list to itself must keep its lines. Clearing the target first would empty the
  // source as well.
  b.Assign(b);
  EXPECT_EQ(b.Count(), 4);
  TStringList c;
  SetLines(c, {"X", "y"});
  EXPECT_FALSE(c.Equals(a));  // lines compare exactly
}

TEST(StringListTest, AssignsThroughPersistent) {
  TStringList a, b;
  SetLines(a, {"x", "y"});
  a.SetDelimiter(u';');
  // The pointer's static type selects the Assign that takes a TPersistent, which has to recognise
  // a string list and copy the lines and settings as the direct call does.
  TPersistent* source = &a;
  b.Assign(source);
  EXPECT_EQ(Lines(b), (V{"x", "y"}));
  EXPECT_EQ(b.Delimiter(), u';');
  TOwned<TCollection> other(NewObject<TCollection>(&TCollectionItem::StaticClass(), nullptr));
  // A collection cannot be turned into lines, and null is refused with the same exception. Both
  // must fail before the target is touched, as the last check shows.
  EXPECT_THROW(b.Assign(other.get()), EConvertError);
  EXPECT_THROW(b.Assign(static_cast<TPersistent*>(nullptr)), EConvertError);
  EXPECT_EQ(Lines(b), (V{"x", "y"}));
}

TEST(StringListTest, CaseSensitivityAndCustomSort) {
  TStringList list;
  SetLines(list, {"bb", "A", "ccc", "a"});
  EXPECT_EQ(list.IndexOf(u"a"), 1);
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOf(u"a"), 3);
  // Puts longer lines first: a positive result places line i after line j. The sizes are unsigned,
  // so they are converted before the subtraction, which could otherwise wrap around instead of
  // going negative.
  list.CustomSort([](TStringList* l, Integer i, Integer j) {
    return static_cast<Integer>(l->Strings(j).size()) - static_cast<Integer>(l->Strings(i).size());
  });
  EXPECT_EQ(list.Strings(0), u"ccc");
  EXPECT_EQ(list.Strings(1), u"bb");
  // A comparison that is no order at all must not take the sort out of the list.
  for (int i = 0; i < 200; ++i) list.Add(IntToStr(i));
  // Returns -1, 0 or 1 at random, so answers for the same pair may contradict each other. The 4
  // lines from before and the 200 added ones must all still be there.
  list.CustomSort([](TStringList*, Integer, Integer) { return static_cast<Integer>(std::rand() % 3) - 1; });
  EXPECT_EQ(list.Count(), 204);
}

class StringListFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/stringlist-XXXXXX";
    // mkdtemp fills in the name in the array, so dir is set after the call. A failed assertion in
    // SetUp also keeps the test body from running.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir;
};

TEST_F(StringListFileTest, SavesUtf8WithoutMarkAndReplacesTheFile) {
  std::string path = dir + "/list.txt";
  { std::ofstream(path) << "old contents that are longer than the new"; }
  TStringList list;
  SetLines(list, {"a", "ü€"});
  list.SaveToFile(Str(path));
  // The file starts with the letter itself and no byte order mark. C3 BC is ü and E2 82 AC is €.
  // The old contents were longer, so a file that was overwritten without being cut would show
  // their tail here.
  EXPECT_EQ(ReadBytes(path), "a\r\n\xC3\xBC\xE2\x82\xAC\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // no temporary left
  TStringList back;
  back.LoadFromFile(Str(path));
  EXPECT_TRUE(back.Equals(list));
  EXPECT_THROW(back.LoadFromFile(Str(dir + "/missing.txt")), EFOpenError);
  EXPECT_THROW(list.SaveToFile(Str(dir + "/no/such/folder.txt")), EFCreateError);
  // The failed load left the earlier two lines in place, so the file has to be opened before the
  // list is cleared.
  EXPECT_EQ(back.Count(), 2);
}

TEST(StringListStreamTest, LoadRecognisesByteOrderMarks) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The UTF-16 texts contain zero bytes, so their lengths are given: 12 is the mark and five units
  // of two bytes, 10 the mark and four. The literals are split after a mark where a following
  // letter such as "a" would be read as part of the hex escape.
  const Case cases[] = {
      {"plain UTF-8", "a\xC3\xBC\nb"},
      {"UTF-8 mark",
       "\xEF\xBB\xBF"
       "a\xC3\xBC\r\nb"},
      {"UTF-16 LE", std::string("\xFF\xFE"
                                "a\0\xFC\0\r\0\n\0b\0",
                                12)},
      {"UTF-16 BE", std::string("\xFE\xFF"
                                "\0a\0\xFC\0\n\0b",
                                10)},
  };
  for (const Case& c : cases) {
    TMemoryStream stream;
    stream.WriteBuffer(c.bytes.data(), static_cast<Int64>(c.bytes.size()));
    // Writing leaves the position at the end, and loading starts from the current position, so
    // without this step there would be nothing to read.
    stream.SetPosition(0);
    TStringList list;
    list.LoadFromStream(stream);
    EXPECT_EQ(Lines(list), (V{"a\xC3\xBC", "b"})) << c.name;
  }
}

}  // namespace
}  // namespace quillary
