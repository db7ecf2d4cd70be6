#include "richtext/rtf_plain.h"

#include <string_view>

#include "richtext/rtf_plain_converter.h"
#include "richtext/rtf_reader.h"

namespace richtext {

namespace {
constexpr unsigned kDefaultCodePage = 0;  // the system ANSI code page
constexpr std::string_view kMarker = "{\\rtf1";
}

TRtfPlainConverter::TRtfPlainConverter(TMemoryStream& stream)
    : document_(std::make_unique<TRtfDocument>()), styles_(std::make_unique<TTextStyleTable>()) {
  std::string text = Convert(std::string_view(stream.data).substr(stream.position));
  stream.data = std::move(text);
  stream.position = 0;
}

std::string TRtfPlainConverter::Convert(std::string_view data) {
  TRtfReadSettings settings;
  settings.skipHidden = true;
  settings.defaultCodePage = kDefaultCodePage;
  // Each sub-description of a position brings a document of its own after the first one: every
  // document is read, whatever stands between and after them is not text.
  std::string out;
  for (bool first = true;; first = false) {
    size_t end = 0;
    const bool read = ReadRtf(data, *document_, *styles_, settings, &end) == TRtfReadResult::kOk;
    if (!read) {
      // Whatever was read is discarded; the rest is single-byte text from "{\rtf1" on.
      usedRawText_ = true;
      document_ = std::make_unique<TRtfDocument>();
      styles_ = std::make_unique<TTextStyleTable>();
      LoadPlainText(data, *document_);
    }
    if (first) {
      out = document_->Text(*styles_, kDefaultCodePage);
    } else {
      out += "\r\n";
      out += document_->Text(*styles_, kDefaultCodePage);
    }
    if (!read) break;
    // Searched from the end of the document just read: each byte is looked at once.
    const size_t next = data.find(kMarker, end);
    if (next == std::string_view::npos) break;
    data.remove_prefix(next);
    document_->Clear();
  }
  return out;
}

std::string RtfToPlainText(const std::string& text) {
  const size_t start = text.find(kMarker);
  if (start == std::string::npos) return text;
  // Read straight from the caller's text: a copy into a stream first would add the whole
  // input to the peak.
  TRtfPlainConverter converter;
  return converter.Convert(std::string_view(text).substr(start));
}

}  // namespace richtext
