// Applying a helper's answer by its task word (the pickup calls it for a finished answer).
#pragma once

struct WHHelperRequest;
class CItemProp;

// 1 when the answer was applied, 2 when it failed (message pending). A task word without an
// applier changes nothing and counts as applied.
int WHApplyAnswer(const WHHelperRequest& request);
// Adds the record's item, or replaces the item with its id, in its room (else the current room)
// and selects it: 1, or 2 when it could not be added.
int RAPApplyItemAnswer(CItemProp& record);
