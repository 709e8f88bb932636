// convert.h -- converting a chord text given as a string, for whole-file tests.
#pragma once

#include <string>
#include <vector>

#include "conversion/trv_conv.h"
#include "conversion/settings_record.h"
#include "support/smf_reader.h"

namespace convtest {

// A fresh empty folder under the test's temporary directory.
std::string tempDir();

void writeText(const std::string& path, const std::string& text);
// The whole file at path, byte for byte; empty when it cannot be read.
std::string readText(const std::string& path);

// scr naming text, written into a fresh folder as tune.rag, and tune.mid
// beside it as the output.
trvScript scriptFor(const std::string& text, trvScript scr);

// Converts text with scr (the window's initial record by default) and
// returns the file's bytes; result receives convertByScript's code.
std::vector<uint8_t> convert(const std::string& text, trvScript scr, int* result = nullptr);
std::vector<uint8_t> convert(const std::string& text);
// As convert, with extras beside the record.
std::vector<uint8_t> convert(const std::string& text, trvScript scr, const conversionExtras& extras,
                             int* result = nullptr);

// As convert, parsed by the tests' own reader; fails the test when the file
// breaks the format.
smftest::File convertParsed(const std::string& text, const trvScript& scr);
smftest::File convertParsed(const std::string& text, const trvScript& scr, const conversionExtras& extras);

// The record with every instrument resting, the guitar on a style number
// with no pattern (it plays only brushes).
trvScript restingBand();

} // namespace convtest
