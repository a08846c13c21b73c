#pragma once
#include <cstddef>
#include <cstdint>

// Reads data as a project; when it reads, writes it back and reads that again, and the
// two reads must agree. Aborts on any disagreement.
int FuzzProjectReader(const uint8_t* data, size_t size);
