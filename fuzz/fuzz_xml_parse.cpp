// The GAEB DA XML reader on arbitrary bytes: it collects or refuses with one of its two messages,
// never anything else, and what it collects is well-formed entries.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "import/data_line_stack.h"
#include "import/xml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  import::TDXFDataStack stack;
  stack.TaxRate = 19;
  std::vector<std::string> header;
  try {
    import::CollectGAEBXML(stack, bytes, header);
  } catch (const std::runtime_error& e) {
    const std::string_view m = e.what();
    if (m != "Format nicht unterst\xFCtzt." &&
        m.rfind("Die GAEB-XML-Datei ist fehlerhaft (Zeile ", 0) != 0)
      std::abort();
    return 0;
  }
  for (size_t i = 0; i < stack.Count(); ++i) {
    const import::TDataLineStack& e = stack[i];
    if (e.TypLine != "" && e.TypLine != "-") std::abort();
    // Every position carries the rate, also one that does not count toward the total.
    if (e.TypLine == "" && e.TaxRate != "19,00" && e.TaxRate != "19.00") std::abort();
    if (e.TypLine == "-" && !e.TaxRate.empty() && e.TaxRate != "19,00" && e.TaxRate != "19.00")
      std::abort();
  }
  // A header line holds no line end; only the additional texts give empty ones, never last.
  for (const std::string& line : header)
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
  if (!header.empty() && header.back().empty()) std::abort();
  return 0;
}
