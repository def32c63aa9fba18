// The rows of a list widget over the lines of a ListBox. Internal to forms/qt.
#pragma once

#include <QAbstractListModel>
#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>

#include "forms/controls.h"

namespace brindle::forms::qt {

// A list line shown as one row: each CR and LF becomes a space.
QString OneRow(std::string_view text);

// The rows stand for the list's lines as of the last Sync: Qt hears of a change of
// shape only through this model's signals, so the row count never follows the list on
// its own. A row's text is made when the view asks for it (the rows it draws, and with
// uniform item sizes the first one for its size), not for every line at a push. A row
// whose line has gone since the last Sync reads as no data. The list must outlive the
// model.
class ListLines : public QAbstractListModel {
 public:
  ListLines(const ListBox& list, QObject* parent);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  // Brings the rows in line with the list's lines: a list whose lines were added,
  // removed or given other texts since the last Sync resets the model. True when it did.
  bool Sync();
  // One line's text changed (ListBox::SetList): that row alone is drawn again. Called
  // for each line whose text changed since the last Sync, and for nothing else (as
  // ViewCore does), the rows then stand for the lines as they are, and the next Sync
  // resets nothing. A line out of range changes nothing.
  void LineChanged(int line);

 private:
  const ListBox& list_;
  int rows_ = 0;
  std::optional<std::uint64_t> synced_;
};

}  // namespace brindle::forms::qt
