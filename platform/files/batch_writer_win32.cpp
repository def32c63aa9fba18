// The batch writer on Windows: the file system finds names without regard to case
// itself, so each file simply goes through ReplaceFile into the folder.
#include "platform/files/batch_writer.h"

#include "platform/files/internal_win32.h"

namespace brindle::files {

BatchWriter::~BatchWriter() = default;

Status BatchWriter::Open(const std::string& folder) {
  folder_ = folder;
  const DWORD attributes = GetFileAttributesA(detail::Ansi(folder).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    const DWORD code = attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_DIRECTORY;
    dir_ = -1;
    return Status::Error("cannot open the folder " + folder + ": " + detail::Reason(code));
  }
  dir_ = 0;  // no folder handle is kept here; dir_ only says that Open succeeded
  return {};
}

Status BatchWriter::Write(const std::string& name, std::string_view bytes) {
  return Write(name, [bytes](Sink& sink) { return sink.Write(bytes.data(), bytes.size()); });
}

Status BatchWriter::Write(const std::string& name, const std::function<bool(Sink&)>& fill) {
  const std::string path = JoinPath(folder_, name);
  if (dir_ < 0 || name.empty() || name == "." || name == ".." ||
      name.find_first_of("\\/:") != std::string::npos) {
    return Status::Error("cannot write " + path + ": " +
                         (dir_ < 0 ? "the folder is not open" : "not a file name"));
  }
  return ReplaceFile(path, fill);
}

}  // namespace brindle::files
