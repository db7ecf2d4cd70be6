// A request as the importer sends it for a setting: COMMAND, INDEX -1, SYNC.
#pragma once

#include <string>

#include "exchange/message_data.h"

namespace testing_support {

inline exchange::MessageRef SettingRequest(const std::u16string& command) {
  exchange::MessageRef request = exchange::NewMessage();
  request->GetData().PutString(u"COMMAND", command);
  request->GetData().PutInteger(u"INDEX", -1);
  request->GetData().PutBoolean(u"SYNC", true);
  return request;
}

}  // namespace testing_support
