// The GAEB importer end to end on arbitrary file contents: settings and delivery through the
// in-process service, so every input runs Parse, the emission, the serialisation and the send.
// Built twice: FUZZ_TAGGED=0 makes every input a GAEB 90 file, 1 a tagged one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document/json_import.h"
#include "import/data_line_stack.h"
#include "testing/fake_host.h"
#include "testing/host_settings.h"
#include "testing/import_run.h"
#include "testing/json_reader.h"
#include "testing/memory_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body(reinterpret_cast<const char*>(data), size);
#if FUZZ_TAGGED
  body = "#begin[GAEB]\r\n" + body;
#else
  body = "\r\n" + body;  // an empty first line: never a marker, always GAEB 90
#endif
  // The input and the service's files live in memory: nothing of a run touches the disk.
  testing_support::MemoryFileSystem files;
  const std::string file = files.Put(files.Path("input.d83"), body);

  testing_support::FakeHost host;
  host.settings = testing_support::HostSettings();
  const testing_support::ImportOutcome r = testing_support::RunImport(file, host);
  // Without a single GAEB 90 record a file is refused as no GAEB file, with its message.
  const bool refused = !FUZZ_TAGGED && r.formatKind == import::kFormatNotGAEB;
  if (r.formatKind != (FUZZ_TAGGED ? 1 : 0) && !refused) std::abort();
  if (refused && r.messages != std::vector<std::string>{"Format nicht unterst\xFCtzt."}) std::abort();
  for (const auto& m : r.messages) {
    if (m.empty()) std::abort();  // a failure without its text
  }
  if (document::TJSON::HasDocument()) std::abort();  // the send released it
  const auto sent = host.Outdata();
  if (sent.size() != 1) std::abort();
  const std::string& json = sent[0];
  if (!testing_support::IsJson(json)) std::abort();
  if (json.rfind("{\"Order\":[{", 0) != 0) std::abort();
  const std::string tail = "\"Description\":\"GAEB\"}";
  if (json.size() < tail.size() || json.compare(json.size() - tail.size(), tail.size(), tail) != 0)
    std::abort();
  return 0;
}
