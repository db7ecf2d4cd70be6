/*
 * Implements the JSON array and object containers over the child nodes they own. The shared list
 * base answers typed reads by position: it returns a default when there is no readable item and
 * raises EInvalidCast when the item has another type. Objects hold name and value members and find
 * a name either by a linear scan or, when built indexed, through a balanced tree that is filled
 * lazily on lookup and cleared whenever positions move. In both containers, removal moves the last
 * item into the gap.
 */
#include "document/json_list.h"

#include <cmath>
#include <limits>

#include "document/growth.h"
#include "platform/codepages.h"

namespace document {
namespace {

template <class Leaf>
const Leaf* ItemOfClass(const TZVCustomJSON* item) {
  const Leaf* leaf = dynamic_cast<const Leaf*>(item);
  // A read of the wrong type, such as IntegerAt on a string item, raises rather than converting
  // the value.
  if (!leaf) throw EInvalidCast();
  return leaf;
}

int32_t TruncateToInt32(long double value) {
  // Out-of-range numbers saturate instead of overflowing.
  if (std::isnan(value)) return 0;
  // Truncation goes toward zero: 3.9 gives 3, -3.9 gives -3, and 1e12 becomes the largest int32.
  const long double t = std::trunc(value);
  if (t <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (t >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(t);
}

}  // namespace

// ---- common list ---------------------------------------------------------------------------

TZVCustomJSON* TkxJSONcustomlist::FieldByKey(const DynamicValue& key) {
  // Number-like keys are positions, so a key of 2.7 reads item 2; any other key gives the list
  // itself.
  if (std::holds_alternative<int32_t>(key) || std::holds_alternative<double>(key) ||
      std::holds_alternative<TCurrency>(key) || std::holds_alternative<bool>(key))
    return ItemAt(TruncateToInt32(DynamicToNumber(key)));
  return this;
}

TZVCustomJSON* TkxJSONcustomlist::ItemAndNameAt(int32_t position, std::string& name) const {
  // The name is the position written in decimal, even when there is no item there and the result
  // is null.
  name = std::to_string(position);
  return ItemAt(position);
}

int32_t TkxJSONcustomlist::IntegerAt(int32_t position) const {
  const TZVCustomJSON* item = ReadableAt(position);
  // When ReadableAt gives null, this read and those below return 0, an empty text or false.
  return item ? TruncateToInt32(ItemOfClass<TkxJSONnumber>(item)->NumberValue) : 0;
}

std::string TkxJSONcustomlist::StringAt(int32_t position) const {
  const TZVCustomJSON* item = ReadableAt(position);
  return item ? ItemOfClass<TkxJSONstring>(item)->TextValue.ToAnsi() : std::string();
}

std::u16string TkxJSONcustomlist::WideStringAt(int32_t position) const {
  const TZVCustomJSON* item = ReadableAt(position);
  return item ? ItemOfClass<TkxJSONstring>(item)->TextValue.ToWide() : std::u16string();
}

double TkxJSONcustomlist::FloatAt(int32_t position) const {
  const TZVCustomJSON* item = ReadableAt(position);
  return item ? static_cast<double>(ItemOfClass<TkxJSONnumber>(item)->NumberValue) : 0.0;
}

bool TkxJSONcustomlist::BooleanAt(int32_t position) const {
  const TZVCustomJSON* item = ReadableAt(position);
  return item ? ItemOfClass<TkxJSONboolean>(item)->FlagValue : false;
}

// ---- array ---------------------------------------------------------------------------------

TZVSONList::~TZVSONList() {
  while (!Items.empty()) Items.pop_back();
}

TZVCustomJSON* TZVSONList::ItemAt(int32_t position) const {
  if (position < 0 || position >= ItemCount()) return nullptr;
  return Items[position].get();
}

void TZVSONList::ReplaceItemAt(int32_t position, std::unique_ptr<TZVCustomJSON> item) {
  // A missing item would leave a hole in the text; the old item stays instead.
  if (position < 0 || position >= ItemCount() || !item) return;
  Items[position] = std::move(item);
}

int32_t TZVSONList::AppendItem(std::unique_ptr<TZVCustomJSON> item) {
  if (!item) return -1;
  GrowForOneMore(Items);
  Items.push_back(std::move(item));
  // Returns the new item's position; a null item is not added and gives -1.
  return ItemCount() - 1;
}

void TZVSONList::RemoveItemAt(int32_t position) {
  if (position < 0 || position >= ItemCount()) return;
  // The last item fills the gap, so removing position 1 from a, b, c, d leaves a, d, c.
  Items[position] = std::move(Items.back());
  Items.pop_back();
}

int32_t TZVSONList::IndexOfItem(const TZVCustomJSON* item) const {
  for (size_t i = 0; i < Items.size(); ++i)
    if (Items[i].get() == item) return static_cast<int32_t>(i);
  return -1;
}

// ---- object --------------------------------------------------------------------------------

TZVJSON::TZVJSON(bool indexed) : indexed_(indexed) {}

TZVJSON::~TZVJSON() {
  while (!members_.empty()) members_.pop_back();
}

template <class Make>
void TZVJSON::SetByName(const std::string& name, const DynamicValue& value, Make&& make) {
  CompactText key = CompactText::FromAnsi(name);
  // An existing member keeps its node and takes the value through AssignValue. make runs only when
  // the name is new.
  if (TZVCustomJSON* member = MemberByName(key)) {
    member->AssignValue(value);
    return;
  }
  AddMember(std::move(key), make());
}

void TZVJSON::AssignBooleanByName(const std::string& name, bool value) {
  SetByName(name, value, [&] { return TkxJSONboolean::Make(value); });
}

void TZVJSON::AssignIntegerByName(const std::string& name, int32_t value) {
  SetByName(name, value, [&] { return TkxJSONnumber::Make(value); });
}

void TZVJSON::AssignCurrencyByName(const std::string& name, TCurrency value) {
  SetByName(name, value, [&] {
    // The currency is held scaled by 10000, so a Scaled value of 123450 is written as 12.345.
    return TkxJSONnumber::Make(static_cast<long double>(value.Scaled) / 10000);
  });
}

void TZVJSON::AssignFloatByName(const std::string& name, double value) {
  SetByName(name, value, [&] { return TkxJSONnumber::Make(value); });
}

void TZVJSON::AssignStringByName(const std::string& name, const std::string& value) {
  // The hot path of every import: no detour through a dynamic value.
  CompactText key = CompactText::FromAnsi(name);
  if (TZVCustomJSON* member = MemberByName(key)) {
    // A string member takes the new text directly, while a member of another type receives the
    // text as a wide value.
    if (auto* text = dynamic_cast<TkxJSONstring*>(member))
      text->TextValue = CompactText::FromAnsi(value);
    else
      member->AssignValue(platform::AnsiToWide(value));
    return;
  }
  AddMember(std::move(key), TkxJSONstring::Make(CompactText::FromAnsi(value)));
}

TZVCustomJSON* TZVJSON::ItemAt(int32_t position) const {
  if (!InRange(position)) return nullptr;
  // This gives the member entry itself, name and value together, unlike MemberValueAt, which gives
  // only the value.
  return const_cast<TkxJSONobjectmethod*>(&members_[position]);
}

TkxJSONobjectmethod TZVJSON::ToMember(std::unique_ptr<TZVCustomJSON> item) {
  TkxJSONobjectmethod member;
  // A member passed in keeps its own name, and any other node becomes the value of a member with
  // an empty name.
  if (auto* given = dynamic_cast<TkxJSONobjectmethod*>(item.get())) {
    member = std::move(*given);
  } else {
    member.MemberValue = std::move(item);
  }
  // Every member carries a value, so the text always has one after the colon.
  if (!member.MemberValue) member.MemberValue = std::make_unique<TkxJSONnull>();
  return member;
}

void TZVJSON::ReplaceItemAt(int32_t position, std::unique_ptr<TZVCustomJSON> item) {
  if (!InRange(position) || !item) return;
  members_[position] = ToMember(std::move(item));
  // A replacement can bring a different name to this position, so the index is cleared.
  RebuildIndex();
}

TZVCustomJSON* TZVJSON::FieldByKey(const DynamicValue& key) {
  // A text key looks up the name, and other keys fall back to positions as in an array.
  if (const auto* text = std::get_if<std::u16string>(&key)) return MemberByName(*text);
  return TkxJSONcustomlist::FieldByKey(key);
}

TZVCustomJSON* TZVJSON::ItemAndNameAt(int32_t position, std::string& name) const {
  name = platform::WideToAnsi(MemberNameAt(position));
  return MemberValueAt(position);
}

int32_t TZVJSON::AppendItem(std::unique_ptr<TZVCustomJSON> item) {
  if (!item) return -1;
  TkxJSONobjectmethod member = ToMember(std::move(item));
  GrowForOneMore(members_, kFirstMembers);
  members_.push_back(std::move(member));
  return ItemCount() - 1;
}

void TZVJSON::RemoveItemAt(int32_t position) {
  if (!InRange(position)) return;
  members_[position] = std::move(members_.back());
  members_.pop_back();
  // Moving the last member changes its position, so the index is rebuilt on the next lookup.
  RebuildIndex();
}

// Positions moved, so the index is built anew; it keeps the first member of every name.
void TZVJSON::RebuildIndex() {
  if (nameIndex_) nameIndex_->ClearTree();
  // Resetting the count makes CatchUpIndex insert every member again, starting from the first.
  indexedMembers_ = 0;
}

// Members are indexed when a name is first looked up, not as they are added: the parts of an
// import are written, never searched, and their index would be a fifth of the document.
void TZVJSON::CatchUpIndex() const {
  if (!nameIndex_) nameIndex_ = std::make_unique<TkxBalTree>(static_cast<const NameSource*>(this));
  if (!indexed_) return;
  // Only members appended since the last lookup are inserted, because indexedMembers_ records how
  // far indexing got, so a run of additions costs one insert each rather than a rebuild.
  for (; indexedMembers_ < members_.size(); ++indexedMembers_)
    nameIndex_->InsertName(members_[indexedMembers_].MemberName,
                          static_cast<int32_t>(indexedMembers_));
}

void TZVJSON::ReserveMembers(size_t count) {
  // This only ever grows the room; a smaller count leaves the capacity as it is.
  if (members_.capacity() < count) members_.reserve(count);
}

int32_t TZVJSON::IndexOfItem(const TZVCustomJSON* item) const {
  for (size_t i = 0; i < members_.size(); ++i)
    if (&members_[i] == item) return static_cast<int32_t>(i);
  return -1;
}

int32_t TZVJSON::AddMember(std::u16string_view name, std::unique_ptr<TZVCustomJSON> value) {
  return AddMember(CompactText(name), std::move(value));
}

int32_t TZVJSON::AddMember(CompactText name, std::unique_ptr<TZVCustomJSON> value) {
  if (!value) return -1;
  GrowForOneMore(members_, kFirstMembers);
  // The index is not touched here, and names are not checked for duplicates; the next lookup by
  // name inserts this member.
  members_.emplace_back(std::move(name), std::move(value));
  return ItemCount() - 1;
}

int32_t TZVJSON::MemberIndexOf(const CompactText& name) const {
  if (indexed_) {
    CatchUpIndex();
    return nameIndex_->FindIndex(name);
  }
  // An unindexed object scans from the front, so a repeated name finds its first member.
  for (size_t i = 0; i < members_.size(); ++i)
    if (members_[i].MemberName == name) return static_cast<int32_t>(i);
  return -1;
}

TZVCustomJSON* TZVJSON::MemberByName(const CompactText& name) const {
  const int32_t position = MemberIndexOf(name);
  return position < 0 ? nullptr : members_[position].MemberValue.get();
}

std::u16string TZVJSON::MemberNameAt(int32_t position) const {
  return InRange(position) ? members_[position].MemberName.ToWide() : std::u16string();
}

TZVCustomJSON* TZVJSON::MemberValueAt(int32_t position) const {
  // A member without a name gives no value here, even though ItemAt still reaches it.
  if (!InRange(position) || members_[position].MemberName.empty()) return nullptr;
  // The member's own value, also when an earlier member carries the same name.
  return members_[position].MemberValue.get();
}

}  // namespace document
