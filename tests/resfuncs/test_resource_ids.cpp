// The text forms of resource types and names, and the readability probe the
// display of string identifiers relies on.
#include "ombrex3_f_rentry.h"
#include "test_app.h"
#include "vcl_win32.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

namespace {

using testing_support::TDriverScope;
using testing_support::TRecordingDriver;

// An id above 0xFFFF is read as a pointer to a null-terminated string. The characters are copied
// into the result, so a parser reusing its buffer later cannot change a value already returned.
std::string Text(ota::ResourceId Id) { return Id > 0xFFFF ? reinterpret_cast<const char *>(Id) : "<number>"; }

// A marker for comparison only: it is itself above 0xFFFF, so passing it to Text would dereference
// it.
constexpr ota::ResourceId StringId = ~ota::ResourceId(0); // stands for "a string identifier"

// One input given to both parsers, with the id each must return.
struct TParse {
  const char *Input;
  ota::ResourceId Type; // StringId: a string, given in TypeText
  ota::ResourceId Name;
  const char *String; // the string for either, when it is one
  bool NameBox;       // StrToResName showed "Bad resource name"
};

// Numbers keep their low 16 bits: 70000 - 65536 gives 4464, 65537 gives 1 and -1 gives 0xFFFF. A
// result of 0 does not by itself mean failure: "0" and "0x10000" both give it without a message
// box, while "abc" gives it with one. Only the outer quotes are stripped, so a quote inside the
// string stays, and a lone quote counts as an empty string.
const TParse Parses[] = {
    {"RT_ICON", 3, 0, nullptr, true},
    {"rt_icon", 0, 0, nullptr, true},
    {" RT_ICON", 0, 0, nullptr, true},
    {"RT_ACCELERATOR", 9, 0, nullptr, true},
    {"RT_GROUP_ICON", 14, 0, nullptr, true},
    {"RT_VERSION", 16, 0, nullptr, true},
    {"15", 15, 15, nullptr, false},
    {"\"MYTYPE\"", StringId, StringId, "MYTYPE", false},
    {"\"5\"", StringId, StringId, "5", false},
    {"5", 5, 5, nullptr, false},
    {"\"", StringId, StringId, "", false},
    {"\"\"", StringId, StringId, "", false},
    {"\"a\"b\"", StringId, StringId, "a\"b", false},
    {"\"open", 0, 0, nullptr, true},
    {"", 0, 0, nullptr, true},
    {"0x10", 16, 16, nullptr, false},
    {"0x10000", 0, 0, nullptr, false},
    {"70000", 4464, 4464, nullptr, false},
    {"65537", 1, 1, nullptr, false},
    {"-1", 0xFFFF, 0xFFFF, nullptr, false},
    {"0", 0, 0, nullptr, false},
    {"abc", 0, 0, nullptr, true},
    {"<name>", 0, 0, nullptr, true},
};

// Both parsers run on the same input, but only the name parser reports text it cannot read.
TEST(ResourceIdText, ParsesTypesAndNames) {
  for (const TParse &P : Parses) {
    SCOPED_TRACE(P.Input);
    // A new driver for each row, so that the boxes counted below belong to this input alone.
    TRecordingDriver Driver("");
    TDriverScope Scope(Driver);
    const ota::ResourceId Type = StrToResType(P.Input);
    // This has to come before StrToResName, whose box would land in the same list. A type that
    // cannot be parsed gives 0 silently.
    EXPECT_TRUE(Driver.Boxes.empty());
    const ota::ResourceId Name = StrToResName(P.Input);
    // Strings are compared by content, since the returned id is an address that differs from the
    // table's.
    for (auto [Got, Want] : {std::pair{Type, P.Type}, std::pair{Name, P.Name}}) {
      if (Want == StringId)
        EXPECT_EQ(Text(Got), P.String);
      else
        EXPECT_EQ(Got, Want);
    }
    if (P.NameBox) {
      ASSERT_EQ(Driver.Boxes.size(), 1u);
      EXPECT_EQ(Driver.Boxes[0].Text, "Bad name. If you want a string name, enclose it in quotes.");
      EXPECT_EQ(Driver.Boxes[0].Caption, "Bad resource name");
      EXPECT_EQ(Driver.Boxes[0].Flags, 0u);
    } else {
      EXPECT_TRUE(Driver.Boxes.empty());
    }
  }
}

// Types with a known name are shown by it and others, such as 13 and 15, in decimal; names are
// decimal even where the same number has a type name.
TEST(ResourceIdText, ShowsTypesAndNames) {
  struct TShow {
    ota::ResourceId Id;
    const char *Type, *Name;
  };
  const TShow Shows[] = {
      {3, "RT_ICON", "3"},
      {9, "RT_ACCELERATOR", "9"},
      {13, "13", "13"},
      {15, "15", "15"},
      {0, "0", "0"},
      {255, "255", "255"},
      {0xFFFF, "65535", "65535"},
      {12, "RT_GROUP_CURSOR", "12"},
  };
  for (const TShow &S : Shows) {
    EXPECT_EQ(ResTypeToStr(S.Id), S.Type);
    EXPECT_EQ(ResNameToStr(S.Id), S.Name);
  }
  // The inner quote is not escaped; the parsers accept it back in that form.
  const char *Quoted = "a\"b";
  EXPECT_EQ(ResTypeToStr(reinterpret_cast<ota::ResourceId>(Quoted)), "\"a\"b\"");
  EXPECT_EQ(ResNameToStr(reinterpret_cast<ota::ResourceId>("")), "\"\"");
  // At most 259 characters are shown, and the closing quote is still added after the cut: 300
  // characters become 259 plus two quotes.
  const std::string Long(300, 'L');
  EXPECT_EQ(ResNameToStr(reinterpret_cast<ota::ResourceId>(Long.c_str())),
            "\"" + std::string(259, 'L') + "\"");
}

// Showing an id and parsing the text must be inverse operations for numbers and for strings up to
// the display limit.
TEST(ResourceIdText, EveryNumberAndStringComesBackFromItsText) {
  TRecordingDriver Driver("");
  TDriverScope Scope(Driver);
  // Counting starts at 1 because 0 is also what the parsers return for text they reject.
  for (ota::ResourceId N = 1; N <= 0xFFFF; ++N) {
    ASSERT_EQ(StrToResType(ResTypeToStr(N)), N);
    ASSERT_EQ(StrToResName(ResNameToStr(N)), N);
  }
  // Byte 0 is left out because it would end the string; the other 255 values fit under the
  // 259-character limit.
  std::string AllBytes;
  for (int B = 1; B < 256; ++B)
    AllBytes += char(B);
  for (const std::string &S : {std::string(), std::string("5"), std::string("\""), std::string("\"\""),
                               std::string("RT_ICON"), AllBytes.substr(0, 255), std::string(259, 'x')}) {
    SCOPED_TRACE(S);
    // The id is the address of these characters, so they have to stay alive through both round
    // trips.
    const std::string Copy = S;
    EXPECT_EQ(Text(StrToResType(ResTypeToStr(reinterpret_cast<ota::ResourceId>(Copy.c_str())))), S);
    EXPECT_EQ(Text(StrToResName(ResNameToStr(reinterpret_cast<ota::ResourceId>(Copy.c_str())))), S);
  }
  EXPECT_TRUE(Driver.Boxes.empty());
}

// A string id points into storage that outlives the call. First is not read again once the second
// name is parsed, because that parse may reuse its buffer.
TEST(ResourceIdText, EachParserKeepsItsOwnBuffer) {
  const ota::ResourceId First = StrToResName("\"first\"");
  const ota::ResourceId Type = StrToResType("\"type\"");
  // A quoted type in between leaves the name buffer alone.
  EXPECT_EQ(Text(First), "first");
  EXPECT_EQ(Text(Type), "type");
  const ota::ResourceId Second = StrToResName("\"second\"");
  EXPECT_EQ(Text(Second), "second");
  EXPECT_EQ(Text(Type), "type");
  // Unquoted parses leave both buffers alone.
  EXPECT_EQ(StrToResName("7"), 7u);
  EXPECT_EQ(StrToResType("RT_ICON"), 3u);
  EXPECT_EQ(Text(Second), "second");
  EXPECT_EQ(Text(Type), "type");
}

// Two pages: the first readable, the second not.
struct TGuardedPages {
  // Both pages come from one mapping, so they are adjacent and a read running off the first must
  // hit the second. Protection applies to whole pages, hence the size asked from the system.
  TGuardedPages() {
    Page = std::size_t(::sysconf(_SC_PAGESIZE));
    void *P = ::mmap(nullptr, 2 * Page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(P, MAP_FAILED);
    Base = static_cast<char *>(P);
    EXPECT_EQ(::mprotect(Base + Page, Page, PROT_NONE), 0);
  }
  // The object owns the mapping, so pointers into it end with it, and a copy would unmap the same
  // pages twice.
  ~TGuardedPages() { ::munmap(Base, 2 * Page); }
  char *Base;
  std::size_t Page;
};

// True means that at least one byte of the range cannot be read.
TEST(IsBadReadPtr, TellsReadableFromUnreadableMemory) {
  TGuardedPages G;
  const int OnStack = 1;
  EXPECT_FALSE(IsBadReadPtr(&OnStack, sizeof OnStack));
  EXPECT_FALSE(IsBadReadPtr(G.Base, G.Page));
  EXPECT_FALSE(IsBadReadPtr(G.Base + G.Page - 1, 1));
  EXPECT_TRUE(IsBadReadPtr(G.Base + G.Page, 1));
  // The first byte is the last readable one and the second lies on the protected page, so checking
  // only the start would miss it.
  EXPECT_TRUE(IsBadReadPtr(G.Base + G.Page - 1, 2));
  EXPECT_TRUE(IsBadReadPtr(G.Base, G.Page + 1));
  EXPECT_TRUE(IsBadReadPtr(nullptr, 1));
  // Two bytes from the highest address wrap around: the end computes to 1, below the start.
  EXPECT_TRUE(IsBadReadPtr(reinterpret_cast<const void *>(~std::uintptr_t(0)), 2));
  // An empty range touches no memory, so even null passes.
  EXPECT_FALSE(IsBadReadPtr(nullptr, 0));
}

TEST(ResourceIdText, AStringBeforeUnreadableMemoryIsShownUpToIt) {
  TGuardedPages G;
  // The four characters fill the readable page exactly to its end.
  char *S = G.Base + G.Page - 4;
  std::memcpy(S, "ABCD", 4); // no terminator before the unreadable page
  EXPECT_EQ(ResNameToStr(reinterpret_cast<ota::ResourceId>(S)), "\"ABCD\"");
  // With not even the first character readable, only the quotes remain.
  EXPECT_EQ(ResTypeToStr(reinterpret_cast<ota::ResourceId>(G.Base + G.Page)), "\"\"");
}

} // namespace
