/*
 * Maps a GAEB DA XML element's local name to its Id by exact comparison, letter case included, so
 * "BR" or "P" gives Other. The switch on the length limits each lookup to the names of that
 * length, so a name of an unlisted length costs a single test. Every name not matched, including
 * the empty one, gives Id::Other.
 */
#include "import/xml_elements.h"

namespace import::xml {

// A switch on the length first: element names are looked up for every element of big files.
Id Classify(std::string_view n) {
  // Listed lengths run from 1 to 14; any other length goes to the default.
  switch (n.size()) {
    // Only the lower-case "p" matches here.
    case 1: return n == "p" ? Id::P : Id::Other;
    case 2:
      // Upper- and lower-case names of one length share a case; the exact comparison tells them
      // apart.
      if (n == "UP") return Id::UP;
      if (n == "QU") return Id::QU;
      if (n == "br") return Id::Br;
      if (n == "tr") return Id::Tr;
      if (n == "li") return Id::Li;
      if (n == "ul") return Id::Ul;
      if (n == "ol") return Id::Ol;
      return Id::Other;
    case 3:
      if (n == "Qty") return Id::Qty;
      if (n == "BoQ") return Id::BoQ;
      if (n == "OWN") return Id::OWN;
      return Id::Other;
    case 4:
      if (n == "GAEB") return Id::GAEB;
      if (n == "Item") return Id::Item;
      if (n == "Type") return Id::Type;
      if (n == "Text") return Id::Text;
      if (n == "City") return Id::City;
      return Id::Other;
    case 5:
      if (n == "Award") return Id::Award;
      if (n == "Name1") return Id::Name1;
      if (n == "Name2") return Id::Name2;
      if (n == "Name3") return Id::Name3;
      if (n == "Name4") return Id::Name4;
      if (n == "PCode") return Id::PCode;
      if (n == "LblTx") return Id::LblTx;
      // "table" and the names after it share this case with the five-letter bill elements and are
      // told apart by comparison only.
      if (n == "table") return Id::Table;
      if (n == "thead") return Id::THead;
      if (n == "tbody") return Id::TBody;
      if (n == "tfoot") return Id::TFoot;
      if (n == "image") return Id::Image;
      return Id::Other;
    case 6:
      if (n == "Street") return Id::Street;
      if (n == "LblPrj") return Id::LblPrj;
      if (n == "LblBoQ") return Id::LblBoQ;
      if (n == "Length") return Id::Length;
      if (n == "Provis") return Id::Provis;
      return Id::Other;
    case 7:
      if (n == "PrjInfo") return Id::PrjInfo;
      if (n == "NamePrj") return Id::NamePrj;
      if (n == "Address") return Id::Address;
      if (n == "BoQInfo") return Id::BoQInfo;
      if (n == "BoQBkdn") return Id::BoQBkdn;
      if (n == "BoQBody") return Id::BoQBody;
      if (n == "BoQCtgy") return Id::BoQCtgy;
      if (n == "RNoPart") return Id::RNoPart;
      if (n == "OutlTxt") return Id::OutlTxt;
      if (n == "PerfLbl") return Id::PerfLbl;
      if (n == "AddText") return Id::AddText;
      return Id::Other;
    case 8:
      if (n == "Itemlist") return Id::Itemlist;
      if (n == "RNoIndex") return Id::RNoIndex;
      if (n == "SubDescr") return Id::SubDescr;
      if (n == "ALNSerNo") return Id::ALNSerNo;
      return Id::Other;
    // A length with a single name needs just one comparison.
    case 9: return n == "DetailTxt" ? Id::DetailTxt : Id::Other;
    case 10: return n == "MarkupItem" ? Id::MarkupItem : Id::Other;
    case 11:
      if (n == "Description") return Id::Description;
      if (n == "OutlineText") return Id::OutlineText;
      if (n == "TextOutlTxt") return Id::TextOutlTxt;
      return Id::Other;
    case 12: return n == "CompleteText" ? Id::CompleteText : Id::Other;
    case 13: return n == "DetailAddText" ? Id::DetailAddText : Id::Other;
    // Both 14-byte names are tried in turn; a name of that length matching neither gives Other.
    case 14:
      if (n == "TextComplement") return Id::TextComplement;
      if (n == "OutlineAddText") return Id::OutlineAddText;
      return Id::Other;
    default: return Id::Other;
  }
}

}  // namespace import::xml
