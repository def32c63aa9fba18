// Loading a library by module name and binding its exports by name.
#pragma once

#include <string>

#include "common/status.h"

namespace brindle::dynlib {

using Handle = void*;

// Loads a library by module name ("brndl20.dll", "trilvwa.dll") or by path. A bare name
// is looked for in the program's directory, then in the installed kit's library folder
// ../lib/brindle beside it (PREFIX/lib/brindle for PREFIX/bin), then the current
// directory, then the system's search; file names compare without regard to case.
// Fails with one line naming module when it cannot be loaded; the handle is never null.
Result<Handle> Load(const std::string& module);

// The address of an export, or null. On ELF a decorated name "_Name@N" binds the plain
// symbol "Name".
void* Bind(Handle library, const std::string& exportName);

// Unloads a library that Load returned; false on failure.
bool Unload(Handle library);

// The file the module name resolved to (for messages), or empty when none was found.
std::string Locate(const std::string& module);

}  // namespace brindle::dynlib
