/*
 * Implements the base value's by-name setters and the conversions from a DynamicValue to a number,
 * a Boolean or a text that the leaves' AssignValue rely on. A by-name setter widens the name into
 * a key, asks FieldByKey for the target and assigns the value to it when one comes back. The base
 * FieldByKey gives the value itself, so on a leaf the setter assigns to that leaf whatever the
 * name. Each leaf's Make creates the leaf and sets its one field.
 */
#include "document/json_value.h"

#include <cmath>

#include "document/number_text.h"
#include "platform/codepages.h"
#include "support/support.h"

namespace document {

void TZVCustomJSON::AssignByName(const std::string& name, const DynamicValue& value) {
  // When FieldByKey gives null, nothing is assigned and no error is raised.
  if (TZVCustomJSON* target = FieldByKey(DynamicValue(platform::AnsiToWide(name))))
    target->AssignValue(value);
}

void TZVCustomJSON::AssignBooleanByName(const std::string& name, bool value) {
  AssignByName(name, value);
}
void TZVCustomJSON::AssignIntegerByName(const std::string& name, int32_t value) {
  AssignByName(name, value);
}
void TZVCustomJSON::AssignCurrencyByName(const std::string& name, TCurrency value) {
  AssignByName(name, value);
}
void TZVCustomJSON::AssignFloatByName(const std::string& name, double value) {
  AssignByName(name, value);
}
void TZVCustomJSON::AssignStringByName(const std::string& name, const std::string& value) {
  // The value is widened here so the DynamicValue holds the u16string alternative, which
  // TkxJSONstring::AssignValue keeps without converting.
  AssignByName(name, platform::AnsiToWide(value));
}

long double DynamicToNumber(const DynamicValue& value) {
  struct Visitor {
    long double operator()(std::monostate) const { return 0; }
    long double operator()(bool b) const { return b ? 1 : 0; }
    long double operator()(int32_t i) const { return i; }
    // TCurrency keeps its value scaled by 10000, so a Scaled of 12345 gives 1.2345.
    long double operator()(TCurrency c) const { return static_cast<long double>(c.Scaled) / 10000; }
    long double operator()(double d) const { return d; }
    long double operator()(const std::u16string& s) const {
      // The text is converted to ANSI before it is parsed.
      return support::TextToFloatOrZero(platform::WideToAnsi(s));
    }
  };
  return std::visit(Visitor{}, value);
}

bool DynamicToBoolean(const DynamicValue& value) {
  if (const auto* text = std::get_if<std::u16string>(&value)) {
    const std::string ansi = support::Trim(platform::WideToAnsi(*text));
    // After trimming, only the four letters of "true" count here, in any mix of case: ORing with
    // 0x20 lowers ASCII capitals, so " TRUE " passes.
    if (ansi.size() == 4 && (ansi[0] | 0x20) == 't' && (ansi[1] | 0x20) == 'r' &&
        (ansi[2] | 0x20) == 'u' && (ansi[3] | 0x20) == 'e')
      return true;
  }
  // Every other value is true when its number is nonzero: 2 and 0.5 give true, an empty value
  // gives false, and the text "1" gives true.
  return DynamicToNumber(value) != 0;
}

std::u16string DynamicToText(const DynamicValue& value) {
  struct Visitor {
    std::u16string operator()(std::monostate) const { return {}; }
    std::u16string operator()(bool b) const { return b ? u"true" : u"false"; }
    std::u16string operator()(int32_t i) const { return platform::AnsiToWide(std::to_string(i)); }
    std::u16string operator()(TCurrency c) const {
      // Currency is unscaled here in the same way as in DynamicToNumber before it is formatted.
      return platform::AnsiToWide(NumberText(static_cast<long double>(c.Scaled) / 10000));
    }
    std::u16string operator()(double d) const { return platform::AnsiToWide(NumberText(d)); }
    std::u16string operator()(const std::u16string& s) const { return s; }
  };
  return std::visit(Visitor{}, value);
}

std::unique_ptr<TkxJSONnumber> TkxJSONnumber::Make(long double value) {
  auto number = std::make_unique<TkxJSONnumber>();
  number->NumberValue = value;
  return number;
}

void TkxJSONnumber::AssignValue(const DynamicValue& value) { NumberValue = DynamicToNumber(value); }

std::unique_ptr<TkxJSONstring> TkxJSONstring::Make(std::u16string_view text) {
  return Make(CompactText(text));
}

std::unique_ptr<TkxJSONstring> TkxJSONstring::Make(CompactText text) {
  auto string = std::make_unique<TkxJSONstring>();
  string->TextValue = std::move(text);
  return string;
}

void TkxJSONstring::AssignValue(const DynamicValue& value) {
  // Any other kind of value is stored as its text, so true becomes "true" and 3 becomes "3".
  if (const auto* text = std::get_if<std::u16string>(&value))
    TextValue = CompactText(*text);
  else
    TextValue = CompactText(DynamicToText(value));
}

std::unique_ptr<TkxJSONboolean> TkxJSONboolean::Make(bool value) {
  auto flag = std::make_unique<TkxJSONboolean>();
  flag->FlagValue = value;
  return flag;
}

void TkxJSONboolean::AssignValue(const DynamicValue& value) { FlagValue = DynamicToBoolean(value); }

}  // namespace document
