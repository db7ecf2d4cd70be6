// The GAEB DA XML elements the reader tells apart, by local name in the file's namespace.
#pragma once

#include <cstdint>
#include <string_view>

namespace import::xml {

enum class Id : uint8_t {
  Other, GAEB, PrjInfo, NamePrj, LblPrj, Award, OWN, Address, Name1, Name2, Name3, Name4,
  Street, PCode, City, BoQ, BoQInfo, LblBoQ, BoQBkdn, Type, Length, BoQBody, BoQCtgy, Itemlist,
  Item, Qty, UP, QU, RNoPart, RNoIndex, LblTx, Description, CompleteText, DetailTxt, OutlineText,
  OutlTxt, TextOutlTxt, Text, TextComplement, P, Br, Table, Tr, THead, TBody, TFoot, Image,
  Ul, Ol, Li, SubDescr, PerfLbl, MarkupItem, AddText, OutlineAddText, DetailAddText, ALNSerNo,
  Provis
};

// Other for every name not listed.
Id Classify(std::string_view name);

}  // namespace import::xml
