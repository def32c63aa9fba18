// LumoView --extract: each listed program of a database into a folder of its own file.
#pragma once

#include <ostream>
#include <string>

namespace brindle::lumoview {

// Writes every program whose deleted flag is clear to dir/<index>.bas: the body up to its
// first zero byte, LF line ends (CR LF on Windows). The folder is read once; each file
// is written beside its final name and renamed into place (files::BatchWriter), so an
// interrupted run leaves no half-written program. Returns 0, or 1 with one line on err
// when the database cannot be read whole or a file cannot be written; the database is
// never changed.
int ExtractPrograms(const std::string& dir, const std::string& database, std::ostream& err);

}  // namespace brindle::lumoview
