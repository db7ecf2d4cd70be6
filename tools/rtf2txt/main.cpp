// rtf2txt [FILE]: RTF bytes from the file or standard input, flattened text on standard output.
#include <cstdio>
#include <exception>
#include <iostream>
#include <iterator>
#include <string>

#include "gaeb_version.h"
#include "platform/console.h"
#include "platform/process.h"
#include "richtext/rtf_plain.h"
#include "support/support.h"

namespace {

const char kUsage[] =
    "Usage: rtf2txt [FILE]\n"
    "       rtf2txt --help | /? | --version\n"
    "Reads an RTF text from FILE (or standard input) and writes its plain text to standard\n"
    "output, in the system ANSI code page, lines ending in CR LF. Text without \"{\\rtf1\" is\n"
    "written unchanged; RTF that cannot be read comes back as its own text.\n";

}  // namespace

int main(int argc, char** argv) {
  platform::SetBinaryStdio();
  std::string input;
  // More than one argument prints the usage on standard error and exits with 2.
  if (argc > 2) {
    platform::WriteText(platform::StdStream::Error, kUsage);
    return 2;
  }
  // argument is only used when exactly one was given.
  const std::string argument = argc == 2 ? argv[1] : "";
  if (argc == 2 && (argument == "--help" || argument == "-h" || argument == "/?")) {
    platform::WriteText(platform::StdStream::Output, kUsage);
    return 0;
  }
  if (argc == 2 && argument == "--version") {
    std::fputs("rtf2txt " GAEB_VERSION "\n", stdout);
    return 0;
  }
  if (argc == 2) {
    try {
      input = support::LoadFileBytes(argument);
    } catch (const std::exception& e) {
      platform::WriteText(platform::StdStream::Error,
                          "rtf2txt: " + argument + ": " + e.what() + "\n");
      return 1;
    }
  } else {
    // Reads all of standard input until end of file.
    input.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  }
  const std::string text = richtext::RtfToPlainText(input);
  const bool written = platform::WriteText(platform::StdStream::Output, text);
  // fflush runs first and always; the result is 1 if either the flush or the write failed.
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}
