/*
 * Passes the process arguments to the launcher's run and returns its result.
 */
#include <string>
#include <utility>
#include <vector>

#include "launcher/main_form.h"
#include "platform/process.h"

int main() {
  std::vector<std::string> args = platform::ProcessArguments();
  return launcher::RunApplication(std::move(args));
}
