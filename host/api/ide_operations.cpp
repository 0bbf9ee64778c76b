/*
 * Flattens the name lists of the interfaces into one table of interface and operation pairs, built
 * on the first call and then kept, so the returned span stays valid.
 */
#include "ide_operations.h"

#include <vector>

namespace ide {

std::span<const TApiOperation> ApiOperations() {
  static const std::vector<TApiOperation> All = [] {
    std::vector<TApiOperation> Rows;
#define IDE_OPERATION_ROWS(Id, Kind, Operations)                                                             \
  for (const char *Name : Id##OperationNames)                                                                \
    Rows.push_back({Kind, Name});
    IDE_API_INTERFACES(IDE_OPERATION_ROWS)
#undef IDE_OPERATION_ROWS
    return Rows;
  }();
  return All;
}

} // namespace ide
