// The Resource Entry dialog's General tab: type and name, Change, the header
// values and the handle, checked in the dialog and in the saved file.
#include "resdlg_fixture.h"
#include "vcl_largememo.h"

#include <QLabel>

using namespace resdlg_test;

namespace {
// Entries are picked by an index from 0, and index 3 is the project's bitmap, named "BITMAP1".
const std::string OpenBitmap = "set eGetEntry \"3\"\nclick btnGetEntry\nform \"ResourceEntryForm\"\n";
} // namespace

// The valid name 7 stays in place for the second and third attempts, so the type alone is at fault
// there: first an unknown name, then the number 0. Reading type and name back, and finding the
// record in the saved file, shows that no attempt changed half of the entry.
TEST_F(ResDlgTest, ChangeBeepsForTheDesignedNameAndUnknownTypesAndLeavesTheEntry) {
  Play(OpenResources() + OpenBitmap +
       // The designed "<name>" is no name: the conversion's message, then the beep.
       "click btnChange\n"
       "expect-message \"Bad resource name\" \"Bad name.*\"\n"
       "expect-beep\n"
       "set eChange \"7\"\n"
       "set cbChange \"RT_NOSUCH\"\n"
       "click btnChange\n"
       "expect-beep\n"
       "set cbChange \"0\"\n"
       "click btnChange\n"
       "expect-beep\n"
       "click btnGetResourceType\n"
       "expect tGetResourceType \"RT_BITMAP\"\n"
       "click btnGetResourceName\n"
       "expect tGetResourceName \"\\\"BITMAP1\\\"\"\n"
       "close\n" +
       CloseResourcesSaving());
  EXPECT_TRUE(FindRecord(SavedRecords(), 2, Named("BITMAP1")));
}

TEST_F(ResDlgTest, ChangeGivesTheEntryTheTypedTypeAndNameAndHidesTheDataViews) {
  Probes["hidden"] = [](QWidget &Form) {
    EXPECT_FALSE(Form.findChild<QLabel *>("DataImage")->isVisibleTo(&Form));
    EXPECT_FALSE(Form.findChild<vcl::TLargeMemo *>("DataMemo")->isVisibleTo(&Form));
  };
  // Run before Change, to establish that there was a picture to hide.
  Probes["picture"] = [](QWidget &Form) {
    EXPECT_TRUE(Form.findChild<QLabel *>("DataImage")->isVisibleTo(&Form));
  };
  // The second Change works on the entry already renamed by the first, through the same open form.
  // A name without quotes is read as a number, so 0x20 becomes the ordinal 32.
  Play(OpenResources() + OpenBitmap +
       "page \"Data\"\n"
       "click btnGetData\n"
       "probe picture\n"
       "page \"General\"\n"
       "click btnGetResourceType\n"
       "set eChange \"\\\"Renamed\\\"\"\n"
       "set cbChange \"RT_RCDATA\"\n"
       "click btnChange\n"
       "probe hidden\n"
       // The labels keep what they showed until asked again.
       "expect tGetResourceType \"RT_BITMAP\"\n"
       "expect tGetData \"RT_BITMAP: 1192\"\n"
       "click btnGetResourceType\n"
       "expect tGetResourceType \"RT_RCDATA\"\n"
       "click btnGetResourceName\n"
       "expect tGetResourceName \"\\\"Renamed\\\"\"\n"
       // A type typed as a number beyond the named ones.
       "set eChange \"0x20\"\n"
       "set cbChange \"300\"\n"
       "click btnChange\n"
       "click btnGetResourceType\n"
       "expect tGetResourceType \"300\"\n"
       "click btnGetResourceName\n"
       "expect tGetResourceName \"32\"\n"
       "close\n" +
       CloseResourcesSaving());
  const auto Records = SavedRecords();
  // The record must have moved, not been copied, so its old type and name may not be found.
  EXPECT_FALSE(FindRecord(Records, 2, Named("BITMAP1")));
  const auto Changed = FindRecord(Records, 300, vcl::TResIdent::FromOrdinal(32));
  ASSERT_TRUE(Changed);
  // The bitmap's 1192 bytes have survived both changes, though the type no longer says that they
  // are a picture.
  EXPECT_EQ(Changed->Data.size(), 1192u);
}

TEST_F(ResDlgTest, HeaderValuesNeedAChosenKindAndAnIntegerAndAreShownInHex) {
  // The picks 0 to 4 stand for memory flags, language, data version, version and characteristics,
  // as the saved record confirms. A typed 0x10000 is refused for the language because it needs 17
  // bits, whereas the 32-bit version takes -1 as 0xFFFFFFFF. Each failure switched on with "fail"
  // is switched off again before the script goes on, so that it does not reach later calls.
  Play(OpenResources() + OpenBitmap +
       // No kind chosen, as the dialog opens: both beep and call nothing.
       "click btnGetHeaderValue\n"
       "expect-beep\n"
       "set eSetHeaderValue \"1\"\n"
       "click btnSetHeaderValue\n"
       "expect-beep\n"
       "expect tGetHeaderValue \"<header-value>\"\n"
       "pick cbHeaderValue 0\n"
       "click btnGetHeaderValue\n"
       "expect tGetHeaderValue \"0x00001030\"\n"
       "pick cbHeaderValue 1\n"
       "click btnGetHeaderValue\n"
       "expect tGetHeaderValue \"0x00000409\"\n"
       "set eSetHeaderValue \"<header-value>\"\n"
       "click btnSetHeaderValue\n"
       "expect-beep\n"
       "set eSetHeaderValue \"1033\"\n"
       "click btnSetHeaderValue\n"
       "set eSetHeaderValue \"0x10000\"\n"
       "click btnSetHeaderValue\n"
       "expect-message \"Error\" \"Error setting header value\"\n"
       "pick cbHeaderValue 3\n"
       "set eSetHeaderValue \"-1\"\n"
       "click btnSetHeaderValue\n"
       "click btnGetHeaderValue\n"
       "expect tGetHeaderValue \"0xFFFFFFFF\"\n"
       "pick cbHeaderValue 2\n"
       "set eSetHeaderValue \"0x12345678\"\n"
       "click btnSetHeaderValue\n"
       "pick cbHeaderValue 4\n"
       "set eSetHeaderValue \"7\"\n"
       "click btnSetHeaderValue\n"
       "pick cbHeaderValue 0\n"
       "set eSetHeaderValue \"0x0010\"\n"
       "click btnSetHeaderValue\n"
       // A value the IDE does not deliver leaves the label as it was.
       "pick cbHeaderValue 1\n"
       "fail GetHeaderValue\n"
       "click btnGetHeaderValue\n"
       "expect-message \"Error\" \"Error getting header value\"\n"
       "expect tGetHeaderValue \"0xFFFFFFFF\"\n"
       "fail GetHeaderValue off\n"
       "fail SetHeaderValue\n"
       "click btnSetHeaderValue\n"
       "expect-message \"Error\" \"Error setting header value\"\n"
       "fail SetHeaderValue off\n"
       "close\n" +
       CloseResourcesSaving());
  const auto R = FindRecord(SavedRecords(), 2, Named("BITMAP1"));
  ASSERT_TRUE(R);
  // The new flags replace the old 0x1030 and are not merged with them.
  EXPECT_EQ(R->MemoryFlags, 0x0010);
  // 1033 is 0x0409, the value the entry already had. It also shows that two later attempts left
  // the language alone: the refused 0x10000, and the 0x0010 still in the edit field when
  // SetHeaderValue was made to fail.
  EXPECT_EQ(R->LanguageId, 1033);
  EXPECT_EQ(R->DataVersion, 0x12345678u);
  EXPECT_EQ(R->Version, 0xFFFFFFFFu);
  EXPECT_EQ(R->Characteristics, 7u);
}
