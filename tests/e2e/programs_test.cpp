// What every program shares as a handed-over program: its version, and rtf2txt's input.
#include <gtest/gtest.h>

#include <string>

#include "gaeb_version.h"
#include "stub_session.h"
#include "support/support.h"

namespace e2e {
namespace {

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

TEST(Programs, VersionIsTheBuildsVersion) {
  const struct {
    const char* program;
    const char* name;
  } programs[] = {
      {GAEB2JSON, "gaeb2json"}, {RTF2TXT, "rtf2txt"}, {GAEB_STUB, "gaeb-exchange-stub"}};
  for (const auto& p : programs) {
    SCOPED_TRACE(p.name);
    const auto run = platform::RunProcess(ProgramPath(p.program), {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(WithoutCarriageReturns(run.out), std::string(p.name) + " " GAEB_VERSION "\n");
    EXPECT_EQ(run.err, "");
  }
}

// Windows users ask a program for help with /?: every tool answers it as --help.
TEST(Programs, SlashQuestionMarkShowsTheHelp) {
  for (const char* program : {GAEB2JSON, RTF2TXT, GAEB_STUB}) {
    SCOPED_TRACE(program);
    const auto help = platform::RunProcess(ProgramPath(program), {"--help"});
    const auto slash = platform::RunProcess(ProgramPath(program), {"/?"});
    EXPECT_EQ(slash.exitCode, 0);
    EXPECT_NE(help.out.find("--version"), std::string::npos) << help.out;
    EXPECT_EQ(slash.out, help.out);
    EXPECT_EQ(slash.err, "");
  }
}

}  // namespace
}  // namespace e2e
