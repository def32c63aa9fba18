// Which file holds the registry stand-in, and the start-up check every program makes.
#pragma once

#include <functional>
#include <string>

#include "common/status.h"

#ifndef _WIN32
// Exported from the registry library, whose other symbols stay inside.
#pragma GCC visibility push(default)
#endif

namespace brindle::hive {

// $BRINDLE_HIVE if set, otherwise $XDG_CONFIG_HOME/brindle/hive.sqlite
// (~/.config/brindle/hive.sqlite without XDG_CONFIG_HOME). On Windows: empty.
std::string Path();

// Opens the hive (creating an empty one, and its folder, when the file does not exist)
// and checks that it is a usable hive. On failure the message is one line that names
// the file and the reason. A file that the check refuses is left
// untouched, and the line ends by saying so; a hive that passes the check but whose
// set-up then fails (a write that finds damage the check could not see) has had only
// what SQLite itself does on opening and closing a hive: its WAL folded back. Programs
// call this first and exit with code 1 on a failure. On Windows it always succeeds.
Status Open();

// Runs fn with every registry call of this process inside one transaction of the hive:
// committed when fn succeeds, rolled back (nothing of it stored) when it fails. Returns
// fn's failure as fn gave it, or the transaction's own when it could not be begun or
// committed. Not nested. On Windows fn simply runs.
Status InTransaction(const std::function<Status()>& fn);

// Whether InTransaction keeps or drops fn's calls as a whole: true for the hive; false
// on Windows, where each call of the system's registry takes effect at once.
bool Transactional();

// Runs fn with every registry call of this process reading one snapshot of the hive:
// what other programs commit meanwhile is not seen, and no lock that a writer needs is
// taken, so neither waits for the other. A registry call inside that would write fails
// with an error and changes nothing. Returns what fn returned, or the failure to take
// the snapshot. Not nested, in itself or in InTransaction. On Windows fn simply runs.
Status InReadTransaction(const std::function<Status()>& fn);

// How the start-up check asks whether this process may write a file or a folder: 0, or
// the errno value that says why not; access(2) by default. For tests, which may run as
// root and so may write everything; null puts the default back.
using WriteCheck = int (*)(const char* path);
void SetWriteCheckForTesting(WriteCheck check);

// As InTransaction, except that inside another InTransaction fn runs as part of it (and
// what it did is kept or dropped with the rest). For library code that does many calls
// for one caller: all of them at the cost of one.
Status InOneTransaction(const std::function<Status()>& fn);

// Closes the process's connection to the hive; the next registry call opens it again
// (at Path() as it is then). Open handles become invalid. For tests. On Windows it ends
// UsePrivateForTesting: the private key is deleted and HKEY_CURRENT_USER is the user's
// own again.
void Reset();

// For tests: an empty registry of the test's own from the next call on, in place of the
// user's, until Reset. The hive file dir/hive.sqlite ($BRINDLE_HIVE is set to it, so that
// programs the test starts share it), after a Reset of the one in use. On Windows, where
// the registry is the system's: HKEY_CURRENT_USER of this process (and of no program it
// starts) stands for a fresh key of its own below "Software\Brindle tests" of the user's;
// dir is not used.
Status UsePrivateForTesting(const std::string& dir);

}  // namespace brindle::hive

#ifndef _WIN32
#pragma GCC visibility pop
#endif
