#pragma once
// What the BBS told the program about its caller, read once at start. Without a drop file on the
// command line the session is empty and the programs find the caller in CHAIN.TXT as always.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace dwx {

// How colour codes (byte 3 and a digit) reach the caller.
enum class ColourMode { Wwiv, Ansi, Plain, Auto };  // Auto is resolved before the program runs
// The caller's code page.
enum class Charset { Cp437, Utf8 };
// Whether a socket the BBS hands over speaks telnet (the caller's own connection) or carries
// plain bytes (a pass-through the BBS relays); Auto asks the other end.
enum class TelnetMode { Auto, Telnet, Plain };
// How a text from a record (a name, a race, an item: another program's or a peer's bytes)
// reaches the line: its bytes as they are, each control character shown as \xNN (the editor on
// the sysop's terminal), or without its control characters (for a screen reader).
enum class RecordTexts { AsTheyAre, Shown, Dropped };

struct Session {
  bool from_drop_file = false;      // a drop file named on the command line was read
  std::filesystem::path drop_file;  // that file (absolute)
  int16_t user_number = 0;          // 1..32767 when from_drop_file
  std::string handle;               // up to 255 characters
  bool ansi = false;                // the drop file says the caller has ANSI
  int node = 0;                     // 0 when neither the drop file nor -N names one
  bool node_by_option = false;      // -N gave it: the drop file names none
  int comm_type = -1;     // DOOR32.SYS line 1 (0 local, 1 serial, 2 telnet); -1 other files
  long comm_handle = -1;  // DOOR32.SYS line 2: the comm or socket handle
  // The caller's telnet connection (--socket, or DOOR32.SYS comm type 2 with a socket in line 2);
  // -1: standard input and output.
  int socket_fd = -1;
  bool socket_by_option = false;         // --socket was given
  TelnetMode telnet = TelnetMode::Auto;  // on the socket; the door finds out and tells the rest
  // Milliseconds the caller has left when the program started; empty means no limit.
  std::optional<int64_t> time_left_ms;
  bool time_limited_by_option = false;  // --time-left was given (passed on to started programs)
  ColourMode colour = ColourMode::Wwiv;
  bool colour_by_option = false;  // --colour was given
  Charset charset = Charset::Cp437;
  bool charset_by_option = false;  // --charset was given
  bool screen_reader = false;      // --screen-reader: plain text, no colours, cursor or box art
  RecordTexts record_texts = RecordTexts::AsTheyAre;
  // What the caller types is taken as UTF-8 where it is well-formed UTF-8 (else as code page
  // 437); false: as the code page 437 bytes it is.
  bool typed_utf8 = false;
  bool input_by_option = false;  // --input was given

  // True when the program was started with any session option at all.
  bool Any() const {
    return from_drop_file || time_limited_by_option || colour_by_option || charset_by_option ||
           socket_by_option || screen_reader || node_by_option || input_by_option;
  }
};

}  // namespace dwx
