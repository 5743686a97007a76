// Tagged segments: the field form [TAG][n]value of every text format of the system.
// Writers put one segment at the start of out and store its length in *written; they return 1.
// A value's line breaks (CR, LF) are written as spaces: a file of segments is read line by line.
#pragma once

#include <cstddef>
#include <cstdint>

int RUMkLineSegment(char* out, const char* tag, const char* value, int* written);
int RUMkNumSegment(char* out, const char* tag, int value, int* written);
int RUMkLongSegment(char* out, const char* tag, int32_t value, int* written);     // "%ld", 32-bit
int RUMkFloatSegment(char* out, const char* tag, float value, int* written);      // "%.6f"
int RUMkDoubleSegment(char* out, const char* tag, double value, int* written);    // "%.8f"
// The segment of a value of valueLen bytes (no terminator needed), and the length it takes.
int RUMkSpanSegment(char* out, const char* tag, const char* value, size_t valueLen, int* written);
size_t RUSegmentLength(const char* tag, size_t valueLen);

// Value of the first segment of line whose tag begins with tag (tags are passed with brackets),
// cut to max characters (out holds max+1). 0 when absent or the line is malformed before it.
int RUExtractField(const char* tag, const char* line, char* out, int max);
