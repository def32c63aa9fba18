// What the simulator lends the conduit library: sync notifications over the bus,
// TrilVwA's MakeBackupFiles and the printing of steps.
#pragma once

#include <ostream>
#include <string>

#include "platform/dynlib/dynlib.h"
#include "tools/brndl20/brndl20.h"

namespace brindle::hotsync {

class Host {
 public:
  explicit Host(std::ostream& out);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // The table to pass to BrndlSyncEntry; valid while the Host lives.
  const BrndlHost* Table() const { return &table_; }
  // One step line: "<entry>: <action>: <result>".
  void Print(const std::string& entry, const std::string& action, const std::string& result);

 private:
  static int SendExecute(void* context, const char* service, const char* topic, const char* command,
                         char* error, int size);
  static int MakeBackupFiles(void* context, const char* file, int limit);
  static void PrintStep(void* context, const char* entry, const char* action, const char* result);

  std::ostream& out_;
  BrndlHost table_;
  dynlib::Handle trilvwa_ = nullptr;
  void* makeBackupFiles_ = nullptr;
  std::string loadError_;
  bool triedLoad_ = false;
};

}  // namespace brindle::hotsync
