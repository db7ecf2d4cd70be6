// Assertions on exceptions: which one, its message, and whatever else it carries.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>

namespace testing_support {

// Runs `call`; a copy of the exception of type E it throws (E is the type thrown: a base would
// be sliced), or nothing (and a failure) when it throws none.
template <class E, class Call>
std::optional<E> Thrown(Call&& call) {
  try {
    call();
  } catch (const E& e) {
    return e;
  }
  ADD_FAILURE() << "no exception";
  return std::nullopt;
}

// Whether `call` throws an E (or one derived from it) whose what() is `text`. Any other outcome
// is a failure that says what came instead: an exception of another type must not escape the
// test, it is the fault to report.
template <class E, class Call>
::testing::AssertionResult ThrowsWithMessage(Call&& call, const char* statement, const char* type,
                                             const std::string& text) {
  // Nested, so that E may be std::exception itself.
  try {
    try {
      call();
    } catch (const E& e) {
      if (text == e.what()) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure()
             << statement << " throws " << type << " with another message.\n"
             << "Expected: " << text << "\n  Actual: " << e.what();
    }
  } catch (const std::exception& e) {
    return ::testing::AssertionFailure()
           << statement << " throws an exception of another type than " << type << ".\n"
           << "Expected: " << text << "\n  Actual: " << e.what();
  } catch (...) {
    return ::testing::AssertionFailure()
           << statement << " throws something that is no std::exception; expected " << type
           << ".";
  }
  return ::testing::AssertionFailure()
         << statement << " throws nothing; expected " << type << ": " << text;
}

}  // namespace testing_support

// EXPECT_THROW with the message: the statement throws `type` (or one derived from it) whose
// what() is `text`; otherwise a failure with the expected and the actual text.
#define EXPECT_THROW_MSG(statement, type, text)                                             \
  do {                                                                                      \
    const ::testing::AssertionResult gaeb_thrown =                                          \
        ::testing_support::ThrowsWithMessage<type>([&] { statement; }, #statement, #type, text); \
    if (!gaeb_thrown) ADD_FAILURE() << gaeb_thrown.message();                               \
  } while (false)
