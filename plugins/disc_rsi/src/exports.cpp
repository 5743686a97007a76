/*
 * Exports the C entry point that hands the host the operation table.
 */
#include "discplugin.h"

extern "C" RSI_EXPORT const RSIOperationTable* RSIGetOperationTable(void) {
  return disc::OperationTable();
}
