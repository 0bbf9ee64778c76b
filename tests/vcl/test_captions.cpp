// Captions as the platform draws and says them: accelerator marks.
#include "vcl_accessnames.h"

#include <gtest/gtest.h>

// Marks pair off from the left: in "&&&x" the first two draw one ampersand and the third marks the
// x, giving "&x". A single mark left at the end draws nothing.
TEST(Captions, AnAmpersandMarksTheNextLetterAndTwoDrawOne) {
  const std::pair<const char *, const char *> Cases[] = {
      {"", ""},
      {"&File", "File"},
      {"Save &As...", "Save As..."},
      {"Fish && Chips", "Fish & Chips"},
      {"A&&B", "A&B"},
      {"&&&x", "&x"},
      {"a&&&&b", "a&&b"},
      {"&&", "&"},
      {"&&&", "&"},
      {"ends&", "ends"},
      {"&&&&&", "&&"},
  };
  for (const auto &[Caption, Drawn] : Cases)
    EXPECT_EQ(vcl::DrawnCaption(Caption).toStdString(), Drawn) << Caption;
}

// Marks resolve as in a drawn caption; surrounding spaces go too, and one closing dot is dropped
// just as three are.
TEST(Captions, ASpokenCaptionHasNoClosingColonOrDots) {
  const std::pair<const char *, const char *> Cases[] = {
      {"&Name:", "Name"},
      {" Open Pro&ject... ", "Open Project"},
      {"Rock && Roll.", "Rock & Roll"},
      {"&Ombrex...", "Ombrex"},
  };
  for (const auto &[Caption, Spoken] : Cases)
    EXPECT_EQ(vcl::SpokenCaption(Caption).toStdString(), Spoken) << Caption;
}
