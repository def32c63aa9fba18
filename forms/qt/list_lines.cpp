#include "forms/qt/list_lines.h"

namespace brindle::forms::qt {

// A list line is one row, as in the list boxes the forms were laid out for: a line that
// holds a whole program with its line ends would otherwise fill the list on its own.
// Each CR and LF stays one character wide, so that a fixed-pitch line with a line end
// inside still moves its later columns right by the same amount.
QString OneRow(std::string_view text) {
  QString row = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // One pass over plain 16-bit units, which the compiler does many at a time: a line
  // may hold a whole program.
  char16_t* units = reinterpret_cast<char16_t*>(row.data());
  const qsizetype size = row.size();
  for (qsizetype i = 0; i < size; ++i) {
    const char16_t c = units[i];
    units[i] = (c == u'\r' || c == u'\n') ? u' ' : c;
  }
  return row;
}

ListLines::ListLines(const ListBox& list, QObject* parent)
    : QAbstractListModel(parent), list_(list) {}

int ListLines::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

QVariant ListLines::data(const QModelIndex& index, int role) const {
  const int row = index.row();
  if (role != Qt::DisplayRole || !index.isValid() || row >= rows_ || row >= list_.ListCount()) {
    return {};
  }
  // The line is read as a view: a line whose text comes from a source
  // (ListBox::LineTexts) is made here, the first time its row is wanted.
  return OneRow(list_.Line(row));
}

bool ListLines::Sync() {
  if (synced_ == list_.LinesRevision() && rows_ == list_.ListCount()) return false;
  // Which lines stayed is not known without reading every line's text, which is what
  // the model is there to avoid; a reset costs the view one pass over row positions.
  beginResetModel();
  rows_ = list_.ListCount();
  synced_ = list_.LinesRevision();
  endResetModel();
  return true;
}

void ListLines::LineChanged(int line) {
  if (line < 0 || line >= rows_ || line >= list_.ListCount()) return;
  // A new text moves no row: once each changed line is told, the rows stand for the
  // lines as they are.
  if (rows_ == list_.ListCount()) synced_ = list_.LinesRevision();
  const QModelIndex changed = index(line);
  emit dataChanged(changed, changed, {Qt::DisplayRole});
}

}  // namespace brindle::forms::qt
