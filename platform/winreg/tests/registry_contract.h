// What every implementation of the registry calls must do, written once. An
// implementation runs it by instantiating the suite with a backend type that has
//   static void SetUp();     // an empty registry for the next test
//   static void TearDown();
// (see hive_contract_test.cpp) and including contract_suite.h.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/winreg/winreg.h"

namespace brindle::winreg::testing {

constexpr const char* kTestRoot = "Software\\Brindle Contract";

// A key handle closed at the end of the scope.
class Key {
 public:
  Key() = default;
  explicit Key(HKEY handle) : handle_(handle) {}
  ~Key() {
    if (handle_ != nullptr) RegCloseKey(handle_);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY get() const { return handle_; }
  PHKEY out() { return &handle_; }
  HKEY release() {
    HKEY handle = handle_;
    handle_ = nullptr;
    return handle;
  }

 private:
  HKEY handle_ = nullptr;
};

inline LONG SetBytes(HKEY key, const char* name, DWORD type, const std::string& bytes) {
  return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()));
}

inline LONG SetText(HKEY key, const char* name, const std::string& text) {
  return SetBytes(key, name, REG_SZ, std::string(text.c_str(), text.size() + 1));
}

struct Stored {
  LONG status = -1;
  DWORD type = 0;
  std::string bytes;
};

// The value as a two-step caller reads it: size first, then the data.
inline Stored Read(HKEY key, const char* name) {
  Stored out;
  DWORD size = 0;
  out.status = RegQueryValueExA(key, name, nullptr, &out.type, nullptr, &size);
  if (out.status != ERROR_SUCCESS) return out;
  std::vector<BYTE> buffer(size + 1, 0xEE);
  DWORD room = size;
  out.status = RegQueryValueExA(key, name, nullptr, &out.type, buffer.data(), &room);
  EXPECT_EQ(room, size);
  EXPECT_EQ(buffer[size], 0xEE) << "wrote past the reported size";
  out.bytes.assign(reinterpret_cast<const char*>(buffer.data()), room);
  return out;
}

inline std::vector<std::string> SubkeyNames(HKEY key) {
  std::vector<std::string> names;
  char name[256];
  for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) {
    names.emplace_back(name);
  }
  return names;
}

struct EnumeratedValue {
  std::string name;
  DWORD type;
  std::string data;
  bool operator==(const EnumeratedValue&) const = default;
};

inline std::vector<EnumeratedValue> Values(HKEY key) {
  std::vector<EnumeratedValue> values;
  for (DWORD i = 0;; ++i) {
    char name[512];
    DWORD nameSize = sizeof name;
    BYTE data[512];
    DWORD dataSize = sizeof data;
    DWORD type = 0;
    LONG rc = RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize);
    if (rc != ERROR_SUCCESS) {
      EXPECT_EQ(rc, ERROR_NO_MORE_ITEMS);
      break;
    }
    EXPECT_EQ(nameSize, std::strlen(name));
    values.push_back({name, type, std::string(reinterpret_cast<char*>(data), dataSize)});
  }
  return values;
}

template <class Backend>
class RegistryContract : public ::testing::Test {
 protected:
  void SetUp() override {
    Backend::SetUp();
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kTestRoot, 0, nullptr,
                              REG_OPTION_NON_VOLATILE, 0x3F, nullptr, root_.out(),
                              &disposition),
              ERROR_SUCCESS);
    ASSERT_EQ(disposition, REG_CREATED_NEW_KEY);
  }
  void TearDown() override {
    RegCloseKey(root_.release());
    Backend::TearDown();
  }
  HKEY root() const { return root_.get(); }

  // A fresh subkey of the test root, opened with full access.
  HKEY Create(const char* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyA(root(), path, &key), ERROR_SUCCESS) << path;
    return key;
  }

 private:
  Key root_;
};

TYPED_TEST_SUITE_P(RegistryContract);

}  // namespace brindle::winreg::testing
