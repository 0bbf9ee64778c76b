// What the IDE's real menu never shows: a sub-item that cannot be obtained,
// captions with "." and "[", and a chosen flags byte. A small fake menu behind
// the services object, with every hand-out counted.
#include "ide_model.h"
#include "ide_packages.h"
#include "ide_services.h"
#include "test_app.h"

#include <QApplication>
#include <QListWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a small tree of menu nodes, serves it to the add-in through a replaced main menu and
// plays scripts on the dialogs that show it. A test adds its nodes first and then plays; the
// expert reaches the menu through the services object, and each item it receives is a new counted
// wrapper around a shared node. The wrappers log the texts read from them, and teardown checks
// that every reference came back once the forms are gone. The first node added must be the root,
// because the menu hands out the front of its node list.
struct TNode {
  std::string Name, Caption;
  ota::TIMenuFlags Flags = ota::mfEnabled | ota::mfVisible;
  TNode *Parent = nullptr;
  int Index = -1;
  // Null where the menu hands out no sub-item.
  std::vector<TNode *> Subs;
};

// Shared by all wrappers of one menu. Live is the number of wrappers whose count has not reached
// zero, OverReleases the number of Release calls made after that; a balanced run ends with both at
// zero.
struct TCounts {
  int Live = 0, OverReleases = 0;
  // "name.Operation" for the texts the dialog reads, in the order asked.
  std::vector<std::string> Reads;
};

// One hand-out of a node, with its own count, kept until the test ends so
// that a late release is counted rather than touching freed memory.
class TFakeItem : public ota::TIMenuItemIntf {
public:
  TFakeItem(TNode &N, TCounts &C) : FNode(N), FCounts(C) { ++FCounts.Live; }
  ~TFakeItem() override = default;
  int AddRef() override { return ++FRefs; }
  int Release() override {
    // A release past zero leaves FRefs at zero, so Live cannot drop twice for one wrapper. Two
    // releases of a fresh item take Live from 1 to 0 and then OverReleases to 1.
    if (FRefs == 0) {
      ++FCounts.OverReleases;
      return 0;
    }
    if (--FRefs == 0)
      --FCounts.Live;
    return FRefs;
  }
  // The comma operator logs the read first and then yields the node's value; GetName and
  // GetCaption work the same way.
  int GetIndex() override { return Read("GetIndex"), FNode.Index; }
  // Gaps are counted: a node, two nulls and another node give 4, and GetItem(1) then returns null.
  int GetItemCount() override { return int(FNode.Subs.size()); }
  TIMenuItemIntf *GetItem(int Index) override;
  std::string GetName() override { return Read("GetName"), FNode.Name; }
  TIMenuItemIntf *GetParent() override;
  std::string GetCaption() override { return Read("GetCaption"), FNode.Caption; }
  int GetShortCut() override { return 0; }
  ota::TIMenuFlags GetFlags() override { return FNode.Flags; }
  int GetGroupIndex() override { return 0; }
  std::string GetHint() override { return {}; }
  int GetContext() override { return 0; }
  ota::TIMenuClickEvent GetMenuClick() override { return {}; }

private:
  void Read(const char *Op) { FCounts.Reads.push_back(FNode.Name + "." + Op); }
  TNode &FNode;
  TCounts &FCounts;
  // Starts at one because the hand-out itself is the caller's reference, to be given back with one
  // Release.
  int FRefs = 1;
};

class TFakeMenu : public ota::TIMainMenuIntf {
public:
  ~TFakeMenu() override = default;
  TCounts Counts;
  // Held by pointer so that nodes stay put when the vector grows; Parent, Subs and the wrappers
  // all point into them.
  std::vector<std::unique_ptr<TNode>> Nodes;
  std::vector<std::unique_ptr<TFakeItem>> HandedOut;
  int Refs = 0;

  TNode *Add(TNode *Parent, std::string Name, std::string Caption) {
    TNode *N = Nodes.emplace_back(std::make_unique<TNode>()).get();
    N->Name = std::move(Name);
    N->Caption = std::move(Caption);
    if (Parent) {
      N->Parent = Parent;
      // Taken before the push, so it is the node's own position, with any null entries ahead of it
      // counted.
      N->Index = int(Parent->Subs.size());
      Parent->Subs.push_back(N);
    }
    return N;
  }
  ota::TIMenuItemIntf *HandOut(TNode *N) {
    if (!N)
      return nullptr;
    HandedOut.push_back(std::make_unique<TFakeItem>(*N, Counts));
    return HandedOut.back().get();
  }
  int AddRef() override { return ++Refs; }
  // Not stopped at zero: one release too many leaves -1, which the teardown's comparison with 0
  // catches just as it does a missing one.
  int Release() override { return --Refs; }
  ota::TIMenuItemIntf *GetMenuItems() override { return HandOut(Nodes.front().get()); }
  ota::TIMenuItemIntf *FindMenuItem(const std::string &Name) override {
    for (const auto &N : Nodes)
      if (N->Name == Name)
        return HandOut(N.get());
    return nullptr;
  }
};

// The way from a wrapper back to its menu, which it needs to hand out parents and sub-items. Set
// in SetUp and cleared in TearDown, so items can be navigated only between the two.
TFakeMenu *Menu = nullptr;

ota::TIMenuItemIntf *TFakeItem::GetItem(int Index) {
  return Index >= 0 && Index < int(FNode.Subs.size()) ? Menu->HandOut(FNode.Subs[std::size_t(Index)])
                                                      : nullptr;
}
ota::TIMenuItemIntf *TFakeItem::GetParent() { return Menu->HandOut(FNode.Parent); }

class TMenuServices : public ide::THostServices {
public:
  TMenuServices(ide::TIdeModel &Model, TFakeMenu &M) : THostServices(Model), FMenu(M) {}
  ota::TIMainMenuIntf *GetMainMenu() override {
    // The caller receives a reference with the pointer and owes one Release for it.
    ++FMenu.Refs;
    return &FMenu;
  }

private:
  TFakeMenu &FMenu;
};

struct FakeMenuTest : ::testing::Test {
  // Declared in order of dependence: the services refer to the menu and the model, and the loader
  // to the services. Destruction runs in reverse, so the loader goes first.
  TFakeMenu Fake;
  ide::TIdeModel Model;
  TMenuServices Services{Model, Fake};
  ide::TPackageLoader Loader{&Services};

  void SetUp() override {
    Menu = &Fake;
    std::string Error;
    ASSERT_EQ(Loader.Load(OMBREX_PACKAGE_PATH, Error), ide::TLoadOutcome::Loaded) << Error;
  }
  void TearDown() override {
    // The forms must go before the counts are read, since an open dialog may still hold items.
    vcl::Application->DestroyOwnedForms();
    ota::ToolServices = nullptr;
    EXPECT_EQ(Fake.Counts.Live, 0) << "menu items still referenced";
    EXPECT_EQ(Fake.Counts.OverReleases, 0);
    EXPECT_EQ(Fake.Refs, 0) << "the main menu's references";
    Menu = nullptr;
  }
  void Play(const std::string &Script) {
    testing_support::TRecordingDriver D(QString::fromStdString(Script));
    // The front form shows sub-item Pages pages on from line 0 of the list it was navigated from;
    // a page is the lines wholly in view, less one.
    D.AddCommand("expect-paged-form", [](const script::TScriptDriver::TArgs &A) -> QString {
      QWidget *Front = QApplication::activeModalWidget();
      auto *List = Front ? Front->findChild<QListWidget *>("ListBox") : nullptr;
      if (!List || List->count() == 0 || A.size() != 3)
        return "expect-paged-form takes a page count and a caption prefix, over a list";
      const int Page = List->viewport()->height() / List->visualItemRect(List->item(0)).height();
      const QString Expected = QString::number(A[1].toInt() * (Page - 1)) + ". " + A[2];
      return Front->windowTitle().startsWith(Expected)
                 ? QString()
                 : "expected " + Expected + " but found " + Front->windowTitle();
    });
    {
      testing_support::TDriverScope Scope(D);
      Loader.Packages().back().Experts[0]->Execute();
    }
    EXPECT_FALSE(D.Failed()) << D.Error().toStdString();
    EXPECT_TRUE(D.Finished());
  }
};

} // namespace

TEST_F(FakeMenuTest, GapsAndOddCaptionsNavigateByTheNumberBeforeTheFirstDot) {
  TNode *Root = Fake.Add(nullptr, "Root", "");
  Fake.Add(Root, "an", "1.5 [x]");
  Root->Subs.push_back(nullptr);
  Root->Subs.push_back(nullptr);
  TNode *B = Fake.Add(Root, "bn", "B. [y");
  B->Index = 3;
  B->Flags = ota::mfEnabled | ota::mfChecked;
  Fake.Add(B, "cn", "C");
  Play("page \"IDE\"\n"
       "click GetMainMenu\n"
       "click GetMenuItems\n"
       "form \"-1.  [Root]\"\n"
       "expect ListBox \"0. 1.5 [x] [an]*3. B. [y [bn]\"\n"
       "pick ListBox 1\n"
       "form \"3. B. [y [bn]\"\n"
       // A flags byte of 10: enabled and checked only.
       "expect-checked cbEnabled on\nexpect-checked cbChecked on\n"
       "expect-checked cbInvalid off\nexpect-checked cbVisible off\nexpect-checked cbBreak off\n"
       "expect-checked cbBarBreak off\nexpect-checked cbRadioItem off\n"
       "expect tShortcut \"0\"\n"
       "pick ListBox 0\n"
       "form \"-1.  [Root]\"\n"
       "pick ListBox 0\n"
       "form \"0. 1.5 [x] [an]\"\n"
       "close\nclose\nkey Esc\n");
}

// The whole sequence is compared, so an added, dropped or reordered read fails. Sub-item lines
// show no GetIndex; only the form's own caption asks for it.
TEST_F(FakeMenuTest, EachLineAsksIndexThenCaptionThenName) {
  TNode *Root = Fake.Add(nullptr, "Root", "");
  TNode *A = Fake.Add(Root, "an", "A");
  Fake.Add(A, "cn", "C");
  Play("page \"IDE\"\nclick GetMainMenu\nclick GetMenuItems\nform \"-1.  [Root]\"\n"
       "pick ListBox 0\nform \"0. A [an]\"\nclose\nclose\nkey Esc\n");
  std::vector<std::string> Texts;
  for (const std::string &R : Fake.Counts.Reads)
    if (R.find(".GetCaption") != std::string::npos || R.find(".GetName") != std::string::npos ||
        R.find(".GetIndex") != std::string::npos)
      Texts.push_back(R);
  // Root's list: its one sub-item's line, then the dialog's caption. A's: the
  // parent line, the sub-item line, then the caption.
  const std::vector<std::string> Expected = {
      "an.GetCaption",   "an.GetName",      "Root.GetIndex", "Root.GetCaption", "Root.GetName",
      "Root.GetCaption", "Root.GetCaption", "Root.GetName",  "cn.GetCaption",   "cn.GetName",
      "an.GetIndex",     "an.GetCaption",   "an.GetName",    "an.GetCaption"};
  EXPECT_EQ(Texts, Expected);
}

// Forty sub-items make End land on 39. PageDown is played apart from the other keys because its
// target depends on the height of the list and its lines.
TEST_F(FakeMenuTest, NavigationKeysFromNoLineMoveAsThePlatformsList) {
  TNode *Root = Fake.Add(nullptr, "Root", "");
  for (int I = 0; I < 40; ++I)
    Fake.Add(Root, "n" + std::to_string(I), "C" + std::to_string(I));
  const std::string Open = "page \"IDE\"\nclick GetMainMenu\nclick GetMenuItems\nform \"-1.  [Root]\"\n";
  const std::pair<const char *, const char *> Cases[] = {
      {"Up", "0. C0 [n0]"},     {"Down", "0. C0 [n0]"},   {"Home", "0. C0 [n0]"},
      {"End", "39. C39 [n39]"}, {"PageUp", "0. C0 [n0]"},
  };
  for (const auto &[Key, Caption] : Cases) {
    SCOPED_TRACE(Key);
    // The sub-item's own list is its parent's line alone: any key from none goes back up.
    Play(Open + "key " + Key + " ListBox\nform \"" + Caption + "\"\nkey " + Key +
         " ListBox\nform \"-1.  [Root]\"\nclose\nclose\nkey Esc\n");
  }
  Play(Open + "key PageDown ListBox\nexpect-paged-form 1 C\nclose\nclose\nkey Esc\n");
}
