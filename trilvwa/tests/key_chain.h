// A chain of keys one below the other, each holding its level: what the deep-tree
// tests move about.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "trilvwa/tests/hive_fixture.h"

namespace trilvwa_test {

// One key per level, each with a value, as deep as an import can make them.
inline void PlantChain(HKEY parent, int depth) {
  HKEY key = parent;
  for (int i = 0; i < depth; ++i) {
    HKEY next = nullptr;
    ASSERT_EQ(RegCreateKeyA(key, "k", &next), ERROR_SUCCESS);
    const std::string level = std::to_string(i);
    ASSERT_EQ(RegSetValueExA(next, "level", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(level.c_str()),
                             static_cast<DWORD>(level.size() + 1)),
              ERROR_SUCCESS);
    if (key != parent) RegCloseKey(key);
    key = next;
  }
  if (key != parent) RegCloseKey(key);
}

// How many levels below parent\name are whole: each level's value in place.
inline int WholeLevels(HKEY parent, const char* name) {
  HKEY key = nullptr;
  if (RegOpenKeyA(parent, name, &key) != ERROR_SUCCESS) return -1;
  int levels = 0;
  for (;; ++levels) {
    HKEY next = nullptr;
    if (RegOpenKeyA(key, "k", &next) != ERROR_SUCCESS) break;
    RegCloseKey(key);
    key = next;
    if (ValueOf(key, nullptr, "level") != "1:" + std::to_string(levels) + '\0') break;
  }
  RegCloseKey(key);
  return levels;
}

// Deletes parent\name and the chain of "k" keys below it, from the deepest up.
inline LONG DeleteChain(HKEY parent, const char* name) {
  std::vector<HKEY> keys(1, nullptr);
  LONG code = RegOpenKeyA(parent, name, &keys.back());
  while (code == ERROR_SUCCESS) {
    HKEY next = nullptr;
    if (RegOpenKeyA(keys.back(), "k", &next) != ERROR_SUCCESS) break;
    keys.push_back(next);
  }
  for (std::size_t i = keys.size(); i-- > 1 && code == ERROR_SUCCESS;) {
    RegCloseKey(keys[i]);
    code = RegDeleteKeyA(keys[i - 1], "k");
  }
  if (keys[0] != nullptr) RegCloseKey(keys[0]);
  return code == ERROR_SUCCESS ? RegDeleteKeyA(parent, name) : code;
}

inline constexpr int kDepth = 2000;

}  // namespace trilvwa_test
