// Assertions on exceptions: which one, its message, and whatever else it carries.
#pragma once

#include <gtest/gtest.h>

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

}  // namespace testing_support

// EXPECT_THROW with the message: the statement throws `type` (or one derived from it) whose
// what() is `text`.
#define EXPECT_THROW_MSG(statement, type, text)                                  \
  do {                                                                           \
    try {                                                                        \
      statement;                                                                 \
      ADD_FAILURE() << "no exception: " #statement;                              \
    } catch (const type& thrown) {                                               \
      EXPECT_EQ(std::string(thrown.what()), std::string(text)) << #statement;    \
    }                                                                            \
  } while (false)
