// The editor's texts of every program of a database (UTF-8, CR LF line ends). The texts
// as loaded lie back to back in one buffer, which the program list's lines view as
// well, so that a database of many programs costs a few allocations, not a few each; a
// text changed since, or a new one, is a string of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/pdb.h"

namespace brindle::lumoview {

class ProgramTexts {
 public:
  // Replaces every text by ProgramText of each body, in one buffer.
  void Load(const PdbBodies& bodies);
  // No texts; the buffer is kept for the next Load.
  void clear();
  // No texts, and the buffer is given up.
  void Release();

  std::size_t size() const { return views_.size(); }
  bool empty() const { return views_.empty(); }
  // Text i; valid until it is set again or the texts are loaded or cleared.
  std::string_view operator[](std::size_t i) const { return views_[i]; }

  void Set(std::size_t i, std::string text);
  void push_back(std::string text);

  // The buffer that the texts as loaded lie in (texts not changed since view it). It
  // never changes and lives as long as any holder of it.
  std::shared_ptr<const void> Loaded() const { return loaded_; }

 private:
  std::shared_ptr<char[]> loaded_;
  std::size_t loadedCapacity_ = 0;
  // The buffer of the texts loaded before, for the next Load.
  std::shared_ptr<char[]> spare_;
  std::size_t spareCapacity_ = 0;
  std::vector<std::string_view> views_;
  // Texts set since the load, by index; a node's string stays where it is.
  std::unordered_map<std::size_t, std::string> changed_;
};

}  // namespace brindle::lumoview
