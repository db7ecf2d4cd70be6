// The kit's exception assertion reports every outcome but the one expected, and never lets an
// exception escape the test.
#include "testing/assertions.h"

#include <gtest/gtest-spi.h>

#include <stdexcept>

namespace {

// A subclass with its own message, so the pass test can show that the macro also accepts a type
// derived from the one named.
struct Derived : std::runtime_error {
  Derived() : std::runtime_error("abgeleitet") {}
};

TEST(ExpectThrowMsg, PassesOnTheTypeOrOneDerivedWithTheText) {
  EXPECT_THROW_MSG(throw std::runtime_error("Fehler"), std::runtime_error, "Fehler");
  EXPECT_THROW_MSG(throw Derived(), std::runtime_error, "abgeleitet");
}

// Each wrong outcome must give a nonfatal failure whose text holds the given piece: a wrong
// message, another std::exception type, a thrown value that is no exception, and no throw at all.
TEST(ExpectThrowMsg, ReportsEveryOtherOutcome) {
  EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(throw std::runtime_error("anders"), std::runtime_error,
                                           "Fehler"),
                          "Expected: Fehler\n  Actual: anders");
  EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(throw std::logic_error("Logik"), std::runtime_error,
                                           "Fehler"),
                          "another type than std::runtime_error.\nExpected: Fehler\n  Actual: Logik");
  EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG(throw 7, std::runtime_error, "Fehler"),
                          "no std::exception");
  EXPECT_NONFATAL_FAILURE(EXPECT_THROW_MSG((void)0, std::runtime_error, "Fehler"),
                          "throws nothing; expected std::runtime_error: Fehler");
}

}  // namespace
