// The program databases of the LumoView benchmarks. ProgramDatabase, which they load,
// save and extract: count programs of 20 to 400 bytes (a fixed pseudo-random spread, the
// same in every run), each of lines of 32 characters and a closing zero byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "common/pdb.h"

namespace brindle::bench {

inline PdbDatabase ProgramDatabase(int count) {
  PdbDatabase db;
  db.header.appInfoOffset = 1;
  db.appInfo.assign(10, 'a');
  std::uint32_t seed = 12345;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t length = 20 + (seed >> 8) % 381;
    std::string body(length, '\0');
    for (std::size_t j = 0; j + 1 < length; ++j) body[j] = (j % 32 == 31) ? '\n' : 'A' + j % 26;
    db.entries.push_back({0, static_cast<std::uint32_t>(i)});
    db.records.push_back(std::move(body));
  }
  return db;
}

// The file bytes of count BASIC programs as the window and the command line show them,
// "10 REM PROGRAM i" and PRINT lines up to 20 to 400 bytes (the same spread), IDs from 1.
inline std::string BasicProgramFile(int count) {
  PdbDatabase db;
  db.header.appInfoOffset = 1;
  db.appInfo.assign(10, 'a');
  std::uint32_t seed = 12345;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t length = 20 + (seed >> 8) % 381;
    std::string body = "10 REM PROGRAM " + std::to_string(i) + "\n";
    while (body.size() + 1 < length) body += "20 PRINT \"HELLO\"\n";
    body += '\0';
    db.entries.push_back({0, static_cast<std::uint32_t>(i + 1)});
    db.records.push_back(std::move(body));
  }
  return SerializePdb(db);
}

}  // namespace brindle::bench
