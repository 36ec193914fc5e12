#pragma once
// Stand-ins for the four Linux BBSes that run the door: each writes the node's drop files as that
// BBS writes them, starts the door with the command line the README gives for it, on the kind of
// line that BBS gives a native door, and hangs up the way it does.

#include <signal.h>
#include <termios.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/character.h"
#include "testing/game_config.h"
#include "testing/records.h"
#include "testing/session.h"
#include "tests/hangups/spawned_program.h"

namespace dwx::bbs_test {

using hangup_test::SpawnedProgram;

enum class Bbs { Wwiv, Synchronet, Mystic, Enigma };

struct Caller {
  int user = 1;
  std::string handle = "SLIM";
  long seconds_left = 3600;
  bool ansi = true;
  int node = 1;
};

inline std::string Joined(const std::vector<std::string>& lines, const std::string& end) {
  std::string text;
  for (const auto& l : lines) text += l + end;
  return text;
}

// WWIV's CHAIN.TXT: 37 lines with LF, line 20 with CR LF, seconds as %8ld.00. Synchronet and
// Mystic write its first 30 lines; Synchronet in capitals for lines 1-6, seconds at most 32767.
inline std::string ChainTxt(const Caller& c, Bbs bbs) {
  char seconds[32];
  long left = bbs == Bbs::Synchronet ? std::min(c.seconds_left, 32767L) : c.seconds_left;
  std::snprintf(seconds, sizeof seconds, "%8ld.00", left);
  std::vector<std::string> lines = {std::to_string(c.user),
                                    c.handle,
                                    "Real " + c.handle,
                                    "",
                                    "33",
                                    "M",
                                    "0",
                                    "12/01/26",
                                    "80",
                                    "25",
                                    "50",
                                    "0",
                                    "0",
                                    c.ansi ? "1" : "0",
                                    "1",
                                    seconds,
                                    "/bbs/gfiles/",
                                    "/bbs/data/",
                                    "/bbs/logs/sysop.log",
                                    "KB",
                                    "0",
                                    "Tumbleweed BBS",
                                    "The Sysop",
                                    "36000",
                                    "120",
                                    "0",
                                    "0",
                                    "0",
                                    "0",
                                    "8N1",
                                    "38400",
                                    "0",
                                    "N",
                                    "N",
                                    "N",
                                    "0",
                                    "0"};
  if (bbs == Bbs::Synchronet) {
    for (size_t i = 1; i < 6; ++i)
      for (char& ch : lines[i])
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  if (bbs != Bbs::Wwiv) {
    lines.resize(30);
    return Joined(lines, "\n");
  }
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) text += lines[i] + (i == 19 ? "\r\n" : "\n");
  return text;
}

// DOOR32.SYS. WWIV: comm type 0, its socket in line 2, seconds in line 9. ENiGMA½ (and Mystic on
// Linux): comm type 2 with handle -1 for a door on standard input and output.
inline std::string Door32Sys(const Caller& c, Bbs bbs) {
  const bool wwiv = bbs == Bbs::Wwiv;
  const char* name = wwiv ? "WWIV 5.9" : bbs == Bbs::Mystic ? "Mystic BBS 1.12" : "ENiGMA 0.0.14";
  return Joined({wwiv ? "0" : "2",
                 wwiv                 ? "5"
                 : bbs == Bbs::Mystic ? "1"
                                      : "-1",
                 "38400", name, std::to_string(c.user), "Real " + c.handle, c.handle, "50",
                 std::to_string(wwiv ? c.seconds_left : c.seconds_left / 60), c.ansi ? "1" : "0",
                 std::to_string(c.node)},
                "\r\n");
}

// DOOR.SYS as ENiGMA½ and Mystic write it: 52 lines, CR LF.
inline std::string DoorSys(const Caller& c) {
  std::vector<std::string> lines(52, "");
  lines[0] = "COM0:";
  lines[3] = std::to_string(c.node);
  lines[9] = "Real " + c.handle;
  lines[17] = std::to_string(c.seconds_left);
  lines[18] = std::to_string(c.seconds_left / 60);
  lines[19] = c.ansi ? "GR" : "NG";
  lines[25] = std::to_string(c.user);
  lines[35] = c.handle;
  return Joined(lines, "\r\n");
}

inline std::string DorinfoDef(const Caller& c) {
  return Joined(
      {"Tumbleweed BBS", "The", "Sysop", "COM0", "38400 BAUD,N,8,1", "0", "Real", c.handle, "Dodge",
       c.ansi ? "1" : "0", "50", std::to_string(c.seconds_left / 60), "-1"},
      "\r\n");
}

// Which of its drop-file tokens the command line uses.
enum class Token { File, OtherFile, Directory };

// Writes the node's drop files as the BBS does and gives the door's arguments, with the BBS's
// token replaced by what the BBS puts there.
inline std::vector<std::string> WriteNode(Bbs bbs, const std::filesystem::path& node_dir,
                                          const Caller& c, Token token) {
  std::filesystem::create_directories(node_dir);
  switch (bbs) {
    case Bbs::Wwiv:  // %C, %E, %I: all drop files in the node's temp directory on every run
      testing::WriteFile(node_dir / "chain.txt", ChainTxt(c, bbs));
      testing::WriteFile(node_dir / "door32.sys", Door32Sys(c, bbs));
      if (token == Token::Directory) return {"-D", node_dir.string()};
      return {"-D", (node_dir / (token == Token::File ? "chain.txt" : "door32.sys")).string()};
    case Bbs::Synchronet:  // %f, with its WWIV colour code option on
      testing::WriteFile(node_dir / "CHAIN.TXT", ChainTxt(c, bbs));
      return {"-D", (node_dir / "CHAIN.TXT").string(), "--colour", "wwiv"};
    case Bbs::Mystic:  // %P: the node's temp directory
      testing::WriteFile(node_dir / "CHAIN.TXT", ChainTxt(c, bbs));
      testing::WriteFile(node_dir / "DOOR32.SYS", Door32Sys(c, bbs));
      testing::WriteFile(node_dir / "DORINFO1.DEF", DorinfoDef(c));
      return {"-D", node_dir.string()};
    case Bbs::Enigma:  // {dropFilePath} or {dropFileDir}; no CHAIN.TXT
      testing::WriteFile(node_dir / "DOOR.SYS", DoorSys(c));
      testing::WriteFile(node_dir / "DOOR32.SYS", Door32Sys(c, bbs));
      testing::WriteFile(node_dir / "DORINFO1.DEF", DorinfoDef(c));
      if (token == Token::Directory) return {"-D", node_dir.string()};
      return {"-D", (node_dir / (token == Token::File ? "DOOR32.SYS" : "DOOR.SYS")).string()};
  }
  return {};
}

// The line each BBS gives a native door. WWIV (STDIO mode): a pseudo-terminal in cooked mode with
// echo and LF to CR LF. Mystic and ENiGMA½: the node's pseudo-terminal (Mystic's raw, ENiGMA½'s
// as the system makes it). Synchronet: standard input and output. Synchronet starts the door in
// its start-up directory; the others run the README's `env -C <game dir> dwxdoor ...` from
// elsewhere.
inline std::unique_ptr<SpawnedProgram> StartDoor(Bbs bbs, const std::filesystem::path& game_dir,
                                                 std::vector<std::string> args) {
  std::filesystem::path program = std::filesystem::path(DWX_BIN_DIR) / "dwxdoor";
  std::filesystem::path start_dir = game_dir;
  if (bbs != Bbs::Synchronet) {
    args.insert(args.begin(), {"-C", game_dir.string(), program.string()});
    program = "/usr/bin/env";
    start_dir = game_dir.parent_path();
  }
  termios t{};
  const termios* settings = nullptr;
  if (bbs == Bbs::Wwiv) {
    t.c_iflag = ICRNL | IXON;
    t.c_oflag = OPOST | ONLCR;
    t.c_cflag = CS8 | CREAD;
    t.c_lflag = ICANON | ECHO | ECHOE | ISIG;
    t.c_cc[VMIN] = 1;
    t.c_cc[VERASE] = 127;
    t.c_cc[VINTR] = 3;
    cfsetspeed(&t, B38400);
    settings = &t;
  } else if (bbs == Bbs::Mystic) {
    cfmakeraw(&t);
    t.c_cc[VMIN] = 1;
    cfsetspeed(&t, B38400);
    settings = &t;
  }
  const auto input =
      bbs == Bbs::Synchronet ? SpawnedProgram::Input::Pipe : SpawnedProgram::Input::Terminal;
  return std::make_unique<SpawnedProgram>(program, start_dir, input, std::move(args), settings);
}

// The BBS's hang-up. WWIV and Mystic: the node's terminal goes away. ENiGMA½: SIGHUP.
// Synchronet: SIGHUP, SIGTERM 5 s later, SIGKILL 5 s after that. Returns the door's exit code.
inline int HangUp(Bbs bbs, SpawnedProgram& door) {
  switch (bbs) {
    case Bbs::Wwiv:
    case Bbs::Mystic:
      door.CloseInput();
      return door.WaitForEnd(5000);
    case Bbs::Enigma:
      kill(door.pid(), SIGHUP);
      return door.WaitForEnd(5000);
    case Bbs::Synchronet: {
      kill(door.pid(), SIGHUP);
      int code = door.WaitForEnd(5000);
      if (code != -1) return code;
      kill(door.pid(), SIGTERM);
      code = door.WaitForEnd(5000);
      if (code != -1) return 1000 + code;  // ended only by the SIGTERM: too late
      kill(door.pid(), SIGKILL);
      return 2000 + door.WaitForEnd(5000);
    }
  }
  return -1;
}

// A game directory as a sysop sets it up for every node: DWX.CFG (Use AR off: not a WWIV user
// list) and the programs the door starts, linked from the build.
inline void WriteGameDir(const std::filesystem::path& dir) {
  testing::WriteConfigFile(dir, testing::GameConfig("Tumbleweed BBS"));
  const std::filesystem::path bin(DWX_BIN_DIR);
  std::filesystem::create_symlink(bin / "chargen", dir / "CHARGEN.EXE");
  std::filesystem::create_symlink(bin / "barter", dir / "BARTER.EXE");
}

inline std::vector<CharacterRecord> Records(const std::filesystem::path& file) {
  return testing::AllRecords(file);
}

}  // namespace dwx::bbs_test
