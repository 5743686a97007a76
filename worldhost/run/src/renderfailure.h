// What a failed render of the world's window means, shared by the tick and the repaint: before
// any good frame it is fatal (1022); the first failure after good frames makes the display
// inactive with its notice; a second is fatal.
#pragma once

bool WHOnRenderFailure();  // true when the failure is fatal
