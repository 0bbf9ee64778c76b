// Frees the ledger's released shells once every test has run and before the
// application objects go, as the IDE does when it ends. Whatever is still
// allocated after that is a leak the leak checker reports.
#include "ide_ledger.h"

#include <gtest/gtest.h>

namespace {

class TLedgerAtExit : public ::testing::EmptyTestEventListener {
  void OnEnvironmentsTearDownStart(const ::testing::UnitTest &) override {
    ide::TLedger::Instance().EmptyGraveyard();
  }
};

[[maybe_unused]] const bool Installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new TLedgerAtExit);
  return true;
}();

} // namespace
