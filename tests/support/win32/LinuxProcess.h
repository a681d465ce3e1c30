#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kw::test {

// Under Wine each Windows process is a Linux process, whose figures (CPU time, wake-ups,
// private memory) only Linux's /proc tells; Wine shows /proc under drive Z:. Which Linux
// process runs a given Windows process is not in any name: another checkout's tests or a
// second scene run programs of the same names. Wine starts the Linux process in the folder
// the Windows process was started in, and keeps it there whatever the program later makes
// its current folder; so a process started in a folder of its own is found by that folder.
//
// The Linux process (its identifier) whose working folder is AFolder and whose command line
// names AImageName; nullopt when no Linux process, or more than one, works there, so that a
// figure read from /proc is always the process's own.
std::optional<uint32_t> LinuxProcessIn(std::u16string_view AFolder, std::string_view AImageName);

// The /proc folder of a Linux process as Windows programs name it: "Z:\proc\1234".
std::u16string LinuxProcFolder(uint32_t ALinuxPid);

}  // namespace kw::test
