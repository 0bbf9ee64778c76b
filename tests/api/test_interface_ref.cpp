// TRef, the releasing reference an add-in holds an interface with, over the
// host's counted objects: the ledger sees every reference it takes and gives.
#include "ide_counted.h"
#include "ide_ledger.h"
#include "ota_ref.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// The least a TRef can hold: a counted object with no operations of its own. It starts with one
// reference, which belongs to whoever made it.
class TProbe : public ide::TCounted<ota::TInterface> {
public:
  TProbe() : TCounted("probe") {}
};

struct InterfaceRef : ::testing::Test {
  // The ledger is shared by the tests of the process, so a reference left over is reported in the
  // test that left it.
  void TearDown() override {
    EXPECT_EQ(ide::TLedger::Instance().Report(), "") << "references left or released twice";
  }
};

TEST_F(InterfaceRef, AdoptsOneReferenceAndReleasesItOnce) {
  auto *Probe = new TProbe;
  {
    ota::TRef<TProbe> Ref(Probe);
    EXPECT_EQ(Probe->RefCount(), 1);
    EXPECT_EQ(Ref.Get(), Probe);
    EXPECT_TRUE(Ref);
  }
  // The probe can still be asked after its last release, which the checks on Released rely on.
  EXPECT_TRUE(Probe->Released());
}

TEST_F(InterfaceRef, CopiesAddAReferenceAndMovesHandItOver) {
  auto *Probe = new TProbe;
  ota::TRef<TProbe> First(Probe);
  {
    ota::TRef<TProbe> Copy = First;
    EXPECT_EQ(Probe->RefCount(), 2);
    ota::TRef<TProbe> Moved = std::move(Copy);
    EXPECT_EQ(Probe->RefCount(), 2);
    // A moved-from TRef is empty, so the end of the scope gives back one reference, Moved's, and
    // the count goes from 2 to 1.
    EXPECT_FALSE(Copy);
    Moved = First; // the same object: still two references
    EXPECT_EQ(Probe->RefCount(), 2);
  }
  EXPECT_EQ(Probe->RefCount(), 1);
  EXPECT_FALSE(Probe->Released());
}

TEST_F(InterfaceRef, ShareTakesAReferenceOfItsOwnOnABorrowedInterface) {
  auto *Probe = new TProbe;
  {
    auto Shared = ota::TRef<TProbe>::Share(Probe);
    EXPECT_EQ(Probe->RefCount(), 2);
  }
  EXPECT_EQ(Probe->RefCount(), 1);
  // Share left the reference from new untouched, so it is given back by hand.
  Probe->Release();
  EXPECT_FALSE(ota::TRef<TProbe>::Share(nullptr));
}

TEST_F(InterfaceRef, ResetReleasesAndDetachHandsTheReferenceOut) {
  auto *First = new TProbe;
  auto *Second = new TProbe;
  ota::TRef<TProbe> Ref(First);
  // Releases First and adopts Second without adding a reference, which is why Out has a count of 1
  // below.
  Ref.Reset(Second);
  EXPECT_TRUE(First->Released());
  EXPECT_EQ(Ref, Second);
  TProbe *Out = Ref.Detach();
  EXPECT_FALSE(Ref);
  EXPECT_EQ(Out->RefCount(), 1);
  Ref.Reset(); // empty: nothing to release
  Out->Release();
  EXPECT_TRUE(Second->Released());
}

} // namespace
