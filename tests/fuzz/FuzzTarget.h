#pragma once
// One fuzz target. FuzzSetUp runs once per process before the first input; FuzzOneInput
// reads any bytes with the parser under test and aborts on a fault the sanitizers do not
// see themselves (a broken promise of the parser's interface). The same target is driven
// by libFuzzer (LibFuzzerMain.cpp) and by the corpus runner (CorpusMain.cpp) that keeps
// the corpus as a regression test.

#include <cstddef>
#include <cstdint>

void FuzzSetUp();
int FuzzOneInput(const uint8_t* data, size_t size);
