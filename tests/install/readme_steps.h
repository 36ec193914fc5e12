#pragma once
// The README's steps for sysops, taken from README.md as it stands and run on an installed
// package as a sysop would: the steps with sudo as root, the others as the BBS's user.

#include <filesystem>
#include <string>

namespace dwx::readme {

// Runs the steps of the README at readme on the package installed under usr (/usr, or a
// temporary root's usr), with the README's system directories (/srv, /etc/dustwhistler,
// /var/spool) under work, and checks what they made: also that no file holding a password may
// be read by other users. Returns an empty string, or why the steps could not be run (no user to
// run them as).
std::string CheckSysopSteps(const std::filesystem::path& readme, const std::filesystem::path& usr,
                            const std::filesystem::path& work);

}  // namespace dwx::readme
