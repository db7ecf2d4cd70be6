// Building big test inputs.
#pragma once

#include <cstdio>
#include <string>

namespace testing_support {

inline std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// One GAEB 90 record: the type, its data in columns 3 to 74, the running number, CR LF.
inline std::string Gaeb90Record(const std::string& type, std::string data, int number = 1) {
  data.resize(72, ' ');
  char tail[8];
  std::snprintf(tail, sizeof tail, "%06d", number % 1000000);
  return type + data + tail + "\r\n";
}

}  // namespace testing_support
