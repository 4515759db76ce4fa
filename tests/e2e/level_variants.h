// The end-to-end runs at a lower vector level (the ".scalar" and ".avx2" tests
// that CMake registers, with FLOVERAN_VECTOR_LEVEL set): where this build or
// this machine lacks the level asked for, the binary would run a lower one and
// the test would pass without testing it, so each such test is skipped instead,
// saying why; the runs at the best level name it once.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "numbers/vector_level.h"

namespace floveran::testing {

class LevelVariant : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* asked = std::getenv("FLOVERAN_VECTOR_LEVEL");
    const VectorLevel supported = supported_vector_level();
    if (asked == nullptr) {
      std::printf("[ levels   ] end-to-end runs at %s, the best level here\n", vector_level_name(supported));
      return;
    }
    for (VectorLevel level : kVectorLevels) {
      if (std::strcmp(asked, vector_level_name(level)) != 0) continue;
      if (static_cast<int>(level) > static_cast<int>(supported)) {
        GTEST_SKIP() << "FLOVERAN_VECTOR_LEVEL=" << asked << ": not supported by this build or machine (best "
                     << vector_level_name(supported) << "), so not tested";
      }
      std::printf("[ levels   ] end-to-end runs at %s\n", asked);
    }
  }
};

inline ::testing::Environment* const kLevelVariant = ::testing::AddGlobalTestEnvironment(new LevelVariant);

}  // namespace floveran::testing
