// Timing a start from outside: when the environment's TALVO_FIRST_FRAME_FD names an open
// descriptor, the program writes one line to it as the first frame of a world shows,
// "first-frame NANOSECONDS\n" with the processor time the process has used so far (all its
// threads). Benchmarks and scripts start the program with it; without it nothing is written.
#pragma once

void DKReportFirstFrame();
