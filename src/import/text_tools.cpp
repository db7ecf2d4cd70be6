/*
 * Helpers for the GAEB readers: a fixed two-decimal number format, the flattening of RTF texts to
 * plain text, trimming in place and the check of an alternative's serial number. The flattening
 * functions call the RTF converter only when the text holds kRtfMarker, so a plain text passes
 * unchanged.
 */
#include "import/text_tools.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/locale.h"
#include "richtext/rtf_plain.h"
#include "support/support.h"

namespace import {

std::string FormatTwoDecimals(double value) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  // Seventeen significant digits, then decimal rounding: binary printf rounding would turn
  // 0.125 into 0.12 where the regional formatting gives 0.13.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.16e", std::fabs(value));
  std::string digits;
  const char* p = buf;
  for (; *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  // Example: 0.125 gives digits "12500000000000000" and exponent -1, so keep is 2: kept "12"
  // rounds up on the next digit 5 to "13", is padded to "0013" and printed as 00.13.
  const int exponent = std::atoi(p + 1);
  // digits d0 d1 ... stand for d0.d1d2... * 10^exponent; keep the digits down to 10^-2.
  const int keep = exponent + 3;  // number of digits at or above 10^-2
  std::string kept;
  if (keep > 0) {
    if (static_cast<size_t>(keep) < digits.size()) {
      kept = digits.substr(0, keep);
      if (digits[keep] >= '5') {
        int i = keep - 1;
        // A carry through nines adds a digit: 9.999 keeps "999", the next digit 9 carries through
        // all three, giving "1000" and so 10.00.
        for (; i >= 0 && kept[i] == '9'; --i) kept[i] = '0';
        if (i >= 0)
          ++kept[i];
        else
          kept.insert(kept.begin(), '1');
      }
    } else {
      kept = digits + std::string(keep - digits.size(), '0');
    }
  } else if (keep == 0 && digits[0] >= '5') {
    kept = "1";
  }
  if (kept.size() < 4) kept.insert(0, 4 - kept.size(), '0');
  // A value that rounds to zero prints without a sign: -0.001 gives 00.00.
  bool zero = kept.find_first_not_of('0') == std::string::npos;
  std::string out;
  if (value < 0 && !zero) out += '-';
  out.append(kept, 0, kept.size() - 2);
  out += platform::DecimalSeparator();
  out.append(kept, kept.size() - 2, 2);
  return out;
}

std::string_view Flattened(std::string_view text, std::string& scratch) {
  if (!HoldsRtf(text)) return text;
  // The result is held in scratch, so scratch must outlive the returned view.
  scratch = richtext::RtfToPlainText(std::string(text));
  return scratch;
}

void FlattenInPlace(std::string& text) {
  if (HoldsRtf(text)) text = richtext::RtfToPlainText(text);
}

void TrimInPlace(std::string& text, size_t from) {
  size_t end = text.size();
  while (end > from && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  text.resize(end);
  size_t begin = from;
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  // Trailing bytes are cut first, so the leading scan stops at the new end and an all-blank tail
  // leaves from as the size.
  if (begin > from) text.erase(from, begin - from);
}

bool IsAlternativeSerial(std::string_view value) {
  value = support::TrimView(value);
  if (value.empty()) return false;
  bool nonZero = false;
  for (const char c : value) {
    if (c < '0' || c > '9') return false;
    // Example: "00" marks no alternative, "02" does; a sign or an inner blank makes the value no
    // number.
    nonZero = nonZero || c != '0';
  }
  return nonZero;
}

}  // namespace import
