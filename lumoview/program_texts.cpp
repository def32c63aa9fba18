#include "lumoview/program_texts.h"

#include <algorithm>

#include "lumoview/program_text.h"

namespace brindle::lumoview {

// The bodies as read, and the texts made of them so far. The texts are written back to
// back into blocks that never move, so that each view stays valid as long as the store.
class ProgramTexts::Store : public forms::ListBox::LineTexts {
 public:
  explicit Store(PdbBodies bodies) : bodies_(std::move(bodies)), texts_(bodies_.size()) {}

  const PdbBodies& Bodies() const { return bodies_; }

  std::string_view Text(std::int32_t key) const override {
    if (key < 0 || static_cast<std::size_t>(key) >= texts_.size()) return {};
    std::string_view& text = texts_[static_cast<std::size_t>(key)];
    if (text.data() == nullptr) text = Make(static_cast<std::size_t>(key));
    return text;
  }

 private:
  // The first block; each next one twice the size of the one before, up to kMaxBlock.
  static constexpr std::size_t kFirstBlock = std::size_t{4} << 10;
  static constexpr std::size_t kMaxBlock = std::size_t{1} << 20;

  std::string_view Make(std::size_t i) const {
    const std::string_view body = bodies_[i];
    const std::size_t room = ProgramTextRoom(body.size());
    if (blockSize_ - used_ < room) {
      const std::size_t next = blocks_.empty() ? kFirstBlock : std::min(2 * blockSize_, kMaxBlock);
      blockSize_ = std::max(room, next);
      // Not zeroed: every byte of a text is written before it is read.
      blocks_.emplace_back(new char[blockSize_]);
      used_ = 0;
    }
    // The bodies behind this one may be read, never used.
    const std::string_view all = bodies_.Bytes();
    const auto behind =
        static_cast<std::size_t>(all.data() + all.size() - (body.data() + body.size()));
    char* const out = blocks_.back().get() + used_;
    const std::size_t size = WriteProgramText(body, out, behind);
    used_ += size;
    return {out, size};
  }

  PdbBodies bodies_;
  // Text i once made; no data before.
  mutable std::vector<std::string_view> texts_;
  mutable std::vector<std::unique_ptr<char[]>> blocks_;
  mutable std::size_t blockSize_ = 0;
  mutable std::size_t used_ = 0;
};

void ProgramTexts::Load(PdbBodies bodies) {
  clear();
  size_ = bodies.size();
  loaded_ = std::make_shared<Store>(std::move(bodies));
}

void ProgramTexts::clear() {
  loaded_.reset();
  size_ = 0;
  changed_.clear();
}

std::string_view ProgramTexts::operator[](std::size_t i) const {
  if (!changed_.empty()) {
    if (const auto it = changed_.find(i); it != changed_.end()) return it->second;
  }
  return loaded_ ? loaded_->Text(static_cast<std::int32_t>(i)) : std::string_view();
}

const PdbBodies& ProgramTexts::Bodies() const {
  static const PdbBodies kNone;
  return loaded_ ? loaded_->Bodies() : kNone;
}

std::shared_ptr<const forms::ListBox::LineTexts> ProgramTexts::Loaded() const {
  return loaded_;
}

void ProgramTexts::Set(std::size_t i, std::string text) { changed_[i] = std::move(text); }

void ProgramTexts::push_back(std::string text) { Set(size_++, std::move(text)); }

}  // namespace brindle::lumoview
