// Statement tables for the tests, read from statement text as a file would hold it.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "corekit/statementtable.h"

namespace oxelpad::testing {

inline std::unique_ptr<CRDecide> TableOf(std::string text) {
  auto table = std::make_unique<CRDecide>();
  table->DEInitialise();
  if (!text.empty()) {
    FILE* file = fmemopen(text.data(), text.size(), "r");
    table->DELoadFromFile(file);
    std::fclose(file);
  }
  return table;
}

// Every row as the editor lists it, one per line.
inline std::string ListOf(CRDecide& table) {
  std::string lines;
  CRActionRow* row = nullptr;
  for (bool more = table.DESelectFirstActionRow(&row); more; more = table.DESelectNextActionRow(&row)) {
    char text[DE_MAX_ROW_TEXT + 1];
    table.DEWriteRow(text, row, 0);
    lines += std::string(text) + "\n";
  }
  return lines;
}

}  // namespace oxelpad::testing
