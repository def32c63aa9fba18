// The walks of whole key trees: reading, deleting and importing them.
#include <algorithm>
#include <deque>

#include "tools/reg/hive_tree.h"

namespace brindle::reg {
namespace {

// Everything below key, deepest keys first: the first subkey, again and again, each one
// found gone before the next look.
LONG DeleteSubkeys(HKEY top) {
  struct Doomed {
    OpenKey key;
    std::string name;  // below the level before
  };
  std::deque<Doomed> levels;  // a level stays where it is while others come and go
  HKEY current = top;
  std::string name;
  for (;;) {
    LONG status = SubkeyAt(current, 0, &name);
    if (status == ERROR_SUCCESS) {
      Doomed& child = levels.emplace_back();
      child.name = std::move(name);
      status = child.key.OpenBelow(current, child.name, KEY_ALL_ACCESS);
      if (status != ERROR_SUCCESS) return status;
      current = child.key.get();
      continue;
    }
    if (status != ERROR_NO_MORE_ITEMS || levels.empty()) {
      return status == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : status;
    }
    const std::string doomed = std::move(levels.back().name);
    levels.pop_back();
    current = levels.empty() ? top : levels.back().key.get();
    if (status = RegDeleteKeyA(current, doomed.c_str()); status != ERROR_SUCCESS) return status;
  }
}

}  // namespace

LONG DeleteTree(const std::string& path) {
  {
    OpenKey top;
    if (LONG status = top.Open(path, KEY_ALL_ACCESS); status != ERROR_SUCCESS) return status;
    if (LONG status = DeleteSubkeys(top.get()); status != ERROR_SUCCESS) return status;
  }
  return RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
}

LONG WalkTree(const std::string& path, const KeyVisit& visit) {
  struct Level {
    OpenKey key;
    DWORD next = 0;             // index of the next subkey to visit
    std::size_t pathSize = 0;  // the length of the path to this key
  };
  std::deque<Level> levels;
  std::string current = path;
  {
    Level& first = levels.emplace_back();
    if (LONG status = first.key.Open(path, KEY_READ); status != ERROR_SUCCESS) return status;
    first.pathSize = current.size();
    if (LONG status = visit(first.key.get(), current, 0); status != ERROR_SUCCESS) return status;
  }
  std::string name;
  while (!levels.empty()) {
    Level& top = levels.back();
    LONG status = SubkeyAt(top.key.get(), top.next, &name);
    if (status == ERROR_NO_MORE_ITEMS) {
      levels.pop_back();
      continue;
    }
    if (status != ERROR_SUCCESS) return status;
    ++top.next;
    current.resize(top.pathSize);
    if (!current.empty()) current += '\\';
    current += name;
    Level& child = levels.emplace_back();
    child.pathSize = current.size();
    if (status = child.key.OpenBelow(top.key.get(), name, KEY_READ); status != ERROR_SUCCESS) {
      return status;
    }
    if (status = visit(child.key.get(), current, levels.size() - 1); status != ERROR_SUCCESS) return status;
  }
  return ERROR_SUCCESS;
}

LONG CollectTree(const std::string& path, std::vector<regfile::Operation>* ops) {
  std::vector<Value> values;
  return WalkTree(path, [&](HKEY key, const std::string& keyPath, std::size_t) {
    regfile::Operation create;
    create.kind = regfile::Operation::Kind::kCreateKey;
    create.key = keyPath;
    ops->push_back(std::move(create));
    if (LONG status = ReadValues(key, &values); status != ERROR_SUCCESS) return status;
    for (Value& v : values) {
      regfile::Operation set;
      set.kind = regfile::Operation::Kind::kSetValue;
      set.key = keyPath;
      set.name = std::move(v.name);
      set.type = v.type;
      set.data = std::move(v.data);
      ops->push_back(std::move(set));
    }
    return ERROR_SUCCESS;
  });
}

LONG KeyCursor::Create(const std::string& path, HKEY* key) {
  *key = nullptr;
  const bool plain = path.find("\\\\") == std::string::npos && path.front() != '\\' &&
                     path.back() != '\\';
  if (path.empty() || !plain) {
    // The root, or a path that the registry is to judge as a whole.
    Forget();
    LONG status = whole_.Create(path);
    *key = whole_.get();
    return status;
  }
  // Keep the open keys of the components that path shares with the last one.
  std::size_t depth = 0;
  std::size_t start = 0;
  for (; depth < levels_.size() && start <= path.size(); ++depth) {
    std::size_t end = std::min(path.find('\\', start), path.size());
    if (path.compare(start, end - start, levels_[depth].name) != 0) break;
    start = end + 1;
  }
  while (levels_.size() > depth) levels_.pop_back();
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('\\', start), path.size());
    const HKEY parent = levels_.empty() ? HKEY_CURRENT_USER : levels_.back().key.get();
    Level& level = levels_.emplace_back();
    level.name = path.substr(start, end - start);
    if (LONG status = level.key.CreateBelow(parent, level.name); status != ERROR_SUCCESS) {
      Forget();
      return status;
    }
    start = end + 1;
  }
  *key = levels_.back().key.get();
  return ERROR_SUCCESS;
}

void KeyCursor::Forget() {
  while (!levels_.empty()) levels_.pop_back();
}

LONG Apply(const std::vector<regfile::Operation>& ops, const regfile::Operation** failed) {
  using Kind = regfile::Operation::Kind;
  KeyCursor cursor;
  for (const regfile::Operation& op : ops) {
    LONG status = ERROR_SUCCESS;
    HKEY created = nullptr;
    OpenKey key;
    switch (op.kind) {
      case Kind::kCreateKey:
        status = cursor.Create(op.key, &created);
        break;
      case Kind::kDeleteKey:
        cursor.Forget();  // its keys may be among those deleted
        status = DeleteTree(op.key);
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
        break;
      case Kind::kSetValue:
        status = cursor.Create(op.key, &created);
        if (status == ERROR_SUCCESS) {
          status = RegSetValueExA(created, op.name.c_str(), 0, op.type,
                                  reinterpret_cast<const BYTE*>(op.data.data()),
                                  static_cast<DWORD>(op.data.size()));
        }
        break;
      case Kind::kDeleteValue:
        status = key.Open(op.key, KEY_SET_VALUE);
        if (status == ERROR_SUCCESS) status = RegDeleteValueA(key.get(), op.name.c_str());
        if (status == ERROR_FILE_NOT_FOUND) status = ERROR_SUCCESS;
        break;
    }
    if (status != ERROR_SUCCESS) {
      *failed = &op;
      return status;
    }
  }
  return ERROR_SUCCESS;
}

}  // namespace brindle::reg
