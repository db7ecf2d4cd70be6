// The real gaeb-importer against the stand-in exchange service: the command line, the settings,
// the document the host receives, and what the user would see.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/locale.h"
#include "platform/process.h"
#include "stub_session.h"
#include "support/support.h"
#include "testing/host_settings.h"

namespace e2e {
namespace {

const std::vector<std::string> kSettings = testing_support::StubSettings();
const std::vector<std::string> kFullRun = testing_support::ImportCommands();
const std::string kStateMessage =
    "GAEB Importer: Auftrag muss auf \"Bearbeiten\" stehen!\n";

// What the host receives for a file that was not read: no parts, no header.
const std::string kBareDocument =
    "{\"Order\":[{\"Parts\":[],\"Adress\":[{}],\"NettoPrices\":true,\"TaxImport\":false,"
    "\"UpdateParts\":false,\"AppendMode\":true}],\"Description\":\"GAEB\"}";

struct ImportRun {
  platform::ProcessResult importer;
  Received received;
};

ImportRun Import(const std::vector<std::string>& args, int requests,
           const std::vector<std::string>& settings = kSettings) {
  StubSession stub(settings, requests);
  EXPECT_TRUE(stub.listening());
  ImportRun run;
  run.importer = platform::RunProcess(ProgramPath(GAEB_IMPORTER), args);
  run.received = stub.Finish();
  return run;
}

// What gaeb2json prints for a file, which must be what the host receives.
std::string Expected(const std::string& fixture) {
  return ReadBytes(Fixture(fixture + ".json"));
}

struct StateCase {
  std::vector<std::string> args;  // arguments after the program
  bool imports;
};

TEST(Importer, StateDecidesWhetherToImport) {
  const std::string file = Fixture("sample.d83");
  const StateCase cases[] = {
      {{"2", "x", "x", file}, true},    {{"6", "x", "x", file}, true},
      {{"258", "x", "x", file}, true},  {{"-250", "x", "x", file}, true},
      {{"3", "x", "x", file}, false},   {{}, false},
      {{"zwei", "x", "x", file}, false}, {{" 2", "x", "x", file}, false},
      {{"4294967298", "x", "x", file}, false},
  };
  for (const StateCase& c : cases) {
    const std::string state = c.args.empty() ? "(none)" : c.args[0];
    SCOPED_TRACE("state " + state);
    ImportRun run = Import(c.args, c.imports ? 3 : 0);
    EXPECT_EQ(run.importer.exitCode, 0);
    if (c.imports) {
      EXPECT_EQ(run.received.commands, kFullRun);
      EXPECT_EQ(run.received.outdata, Expected("sample.d83"));
      EXPECT_EQ(run.importer.err, "");
    } else {
      EXPECT_TRUE(run.received.commands.empty());
      EXPECT_EQ(run.importer.err, kStateMessage);
    }
  }
}

TEST(Importer, OnlyTheFirstDroppedFileIsImported) {
  const std::string first = Fixture("sample.d83"), second = Fixture("no_mask.d83");
  for (const std::string& joined : {first + "<br>" + second, first + "<BR>" + second}) {
    ImportRun run = Import({"6", "x", "x", joined}, 3);
    EXPECT_EQ(run.received.commands, kFullRun);
    EXPECT_EQ(run.received.outdata, Expected("sample.d83"));
  }
}

TEST(Importer, NothingToImportSendsNothing) {
  const std::string missing = Fixture("missing.d83");
  std::vector<std::vector<std::string>> cases = {
      {"2", "x", "x", ""},
      {"2", "x", "x"},
      {"2", "x", "x", missing},
      {"2", "x", "x", "<br>" + Fixture("sample.d83")},
      {"2", "x", "x", Fixture("")},  // a folder
  };
#ifndef _WIN32
  // The name is taken as it stands; Windows itself drops a trailing blank and finds the file.
  cases.push_back({"2", "x", "x", Fixture("sample.d83") + " "});
#endif
  for (const auto& args : cases) {
    SCOPED_TRACE(args.size() > 3 ? args[3] : "(no argument 4)");
    ImportRun run = Import(args, 0);
    EXPECT_EQ(run.importer.exitCode, 0);
    EXPECT_TRUE(run.received.commands.empty());
    EXPECT_EQ(run.importer.err, "");
  }
}

// Each program that opens a file a user names, given one deep in a project folder on the
// company's file server (past MAX_PATH): it reads it, and a missing one is as quiet or as
// plain as a missing short path. Under Wine this proves only that the programs hand the long
// path through: Wine's wide calls take long paths even without the extended "\\?\" form, so
// these rows pass with that form removed. The extended form that a real Windows needs is
// proved by the path-form table of the platform tests
// (Files.WidePathsKeepShortPathsAndExtendLongOnes).
TEST(Programs, OpenAFileDeepInAProjectFolder) {
  using Check = std::function<void(const std::string& file, const std::string& missing)>;
  const struct {
    const char* program;
    const char* name;
    std::string bytes;
    Check check;
  } rows[] = {
      {"gaeb-importer", "LV Rohbau.d83", ReadBytes(Fixture("sample.d83")),
       [](const std::string& file, const std::string& missing) {
         ImportRun run = Import({"2", "x", "x", file}, 3);
         EXPECT_EQ(run.importer.err, "");
         EXPECT_EQ(run.received.commands, kFullRun);
         EXPECT_EQ(run.received.outdata, Expected("sample.d83"));
         ImportRun none = Import({"2", "x", "x", missing}, 0);
         EXPECT_EQ(none.importer.exitCode, 0);
         EXPECT_EQ(none.importer.err, "");
         EXPECT_TRUE(none.received.commands.empty());
       }},
      {"gaeb2json", "LV Rohbau.d83", ReadBytes(Fixture("sample.d83")),
       [](const std::string& file, const std::string& missing) {
         const auto ok = platform::RunProcess(ProgramPath(GAEB2JSON),
                                              {file, "--taxh", "19", "--decimal-separator", ","});
         EXPECT_EQ(ok.exitCode, 0);
         EXPECT_EQ(ok.err, "");
         EXPECT_EQ(ok.out, Expected("sample.d83"));
         const auto none = platform::RunProcess(ProgramPath(GAEB2JSON), {missing});
         EXPECT_EQ(none.exitCode, 2);
         EXPECT_EQ(none.err, "gaeb2json: no such file: " + missing + "\n");
       }},
      {"rtf2txt", "Text.rtf", "{\\rtf1 Hallo}",
       [](const std::string& file, const std::string& missing) {
         const auto ok = platform::RunProcess(ProgramPath(RTF2TXT), {file});
         EXPECT_EQ(ok.exitCode, 0);
         EXPECT_EQ(ok.out, "Hallo");
         const auto none = platform::RunProcess(ProgramPath(RTF2TXT), {missing});
         EXPECT_EQ(none.exitCode, 1);
         EXPECT_EQ(none.err, "rtf2txt: " + missing + ": Datei \"" + missing +
                                 "\" kann nicht ge\xF6"
                                 "ffnet werden. Die Datei wurde nicht gefunden.\n");
       }},
  };
  testing_support::ScratchFolder dir("deep");
  const std::string folder = dir.LongPath(600);
  ASSERT_TRUE(support::MakeFolderPath(folder));
  for (const auto& row : rows) {
    SCOPED_TRACE(row.program);
    const std::string file = folder + row.name;
    ASSERT_EQ(platform::WriteWholeFileExclusive(file, row.bytes), 0u);
    row.check(file, folder + "Fehlt " + row.name);
  }
}

TEST(Importer, XmlIsRefusedButTheBareDocumentIsSent) {
  ImportRun run = Import({"2", "x", "x", Fixture("refused.x83")}, 3);
  EXPECT_EQ(run.importer.err, "GAEB Importer: Format nicht unterst\xFCtzt.\n");
  EXPECT_EQ(run.received.commands, kFullRun);
  EXPECT_EQ(run.received.outdata, kBareDocument);
}

// A PDF, a letter, an empty file: refused as XML is, the bare document still sent.
TEST(Importer, FilesOfNoFormAreRefused) {
  for (const char* name : {"not_gaeb.pdf", "not_gaeb.txt", "empty.d83"}) {
    SCOPED_TRACE(name);
    ImportRun run = Import({"2", "x", "x", Fixture(name)}, 3);
    EXPECT_EQ(run.importer.err, "GAEB Importer: Format nicht unterst\xFCtzt.\n");
    EXPECT_EQ(run.received.commands, kFullRun);
    EXPECT_EQ(run.received.outdata, kBareDocument);
  }
}

// The real program leaves its line in the support log beside the location file; gaeb2json none.
TEST(Importer, EachRunLeavesALineForSupport) {
  const std::string log = support::TempSubFolder("") + "gaeb-importer.log";
  const std::string file = Fixture("not_gaeb.txt");
  Import({"2", "x", "x", file}, 3);
  const std::string after = ReadBytes(log);
  const size_t last = after.rfind('\n', after.size() - 2) + 1;
  const std::string line = after.substr(last);
  EXPECT_NE(line.find("\tstate=2\tfile=" + file + "\tform=not GAEB\tparts=0\t"), std::string::npos)
      << line;
  EXPECT_NE(line.find("\tmessage=Format nicht unterst\xFCtzt.\t"), std::string::npos) << line;
  platform::RunProcess(ProgramPath(GAEB2JSON), {Fixture("sample.d83")});
  EXPECT_EQ(ReadBytes(log), after);
}

// Sets an environment variable for the programs the test starts, while it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) { Set(value); }
  ~ScopedEnv() { Set(""); }

 private:
  void Set(const char* value) {
#ifdef _WIN32
    _putenv_s(name_, value);
#else
    if (*value)
      setenv(name_, value, 1);
    else
      unsetenv(name_);
#endif
  }
  const char* name_;
};

TEST(Importer, XmlIsReadWhereTheAdministratorSwitchedItOn) {
  {
    ScopedEnv xml("GAEB_IMPORTER_XML", "1");
    ImportRun run = Import({"2", "x", "x", Fixture("sample.x83")}, 3);
    EXPECT_EQ(run.importer.err, "");
    EXPECT_EQ(run.received.commands, kFullRun);
    EXPECT_EQ(run.received.outdata, Expected("sample.x83"));

    // A malformed file: where it breaks, and the bare document as for a refused one.
    ImportRun broken = Import({"2", "x", "x", Fixture("malformed.x83")}, 3);
    EXPECT_EQ(broken.importer.err.substr(0, 58),
              "GAEB Importer: Die GAEB-XML-Datei ist fehlerhaft (Zeile 4,");
    EXPECT_EQ(broken.received.outdata, kBareDocument);
    // Well-formed, but no GAEB DA XML.
    ImportRun foreign = Import({"2", "x", "x", Fixture("refused.x83")}, 3);
    EXPECT_EQ(foreign.importer.err, "GAEB Importer: Format nicht unterst\xFCtzt.\n");
    EXPECT_EQ(foreign.received.outdata, kBareDocument);
  }
  for (const char* value : {"", "0", "yes"}) {
    ScopedEnv xml("GAEB_IMPORTER_XML", value);
    ImportRun run = Import({"2", "x", "x", Fixture("sample.x83")}, 3);
    EXPECT_EQ(run.importer.err, "GAEB Importer: Format nicht unterst\xFCtzt.\n") << value;
  }
}

TEST(Importer, FilesOfBothFormsArriveAsParts) {
  for (const char* name : {"sample.d83", "no_mask.d83", "short_mask.d83", "blank_mask.d83",
                           "sample.p83"}) {
    SCOPED_TRACE(name);
    ImportRun run = Import({"2", "x", "x", Fixture(name)}, 3);
    EXPECT_EQ(run.importer.err, "");
    EXPECT_EQ(run.received.outdata, Expected(name));
  }
}

TEST(Importer, TaxRateFollowsSettingAndRegionalSeparator) {
  const char sep = platform::DecimalSeparator();
  const std::string s(1, sep);
  struct {
    std::vector<std::string> settings;
    std::string rate;
  } cases[] = {{{"TAXH=19"}, "19" + s + "00"},
               {{"TAXH=7"}, "07" + s + "00"},
               {{}, "00" + s + "00"},
               {{"TAXH=16" + s + "5"}, "16" + s + "50"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    ImportRun run = Import({"2", "x", "x", Fixture("sample.d83")}, 3, c.settings);
    const std::string& doc = run.received.outdata;
    EXPECT_NE(doc.find("\"TaxRate\":\"" + c.rate + "\""), std::string::npos) << doc;
    // The first price field is taken on every system, written in the system's notation.
    EXPECT_NE(doc.find("\"Price\":\"000000018" + s + "450\""), std::string::npos) << doc;
  }
}

}  // namespace
}  // namespace e2e
