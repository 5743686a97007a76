// Applying a helper's answer by its task word (the pickup calls it for a finished answer).
#pragma once

struct WHHelperRequest;

// 1 when the answer was applied, 2 when it failed (message pending). A task word without an
// applier changes nothing and counts as applied.
int WHApplyAnswer(const WHHelperRequest& request);
