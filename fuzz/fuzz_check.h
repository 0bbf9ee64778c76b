// What a fuzz target asserts of what it is given: a broken promise stops the
// run there, with the input kept, in every build type.
#pragma once

#include <cstdlib>

namespace fuzz {

inline void Check(bool Holds) {
  if (!Holds)
    std::abort();
}

} // namespace fuzz
