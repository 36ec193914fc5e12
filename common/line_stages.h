#pragma once
// The caller's terminal beneath the console: the programs write colour codes (byte 3 and a digit)
// and code page 437; these stages turn that into what the caller's terminal wants, and typed
// UTF-8 back into code page 437.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/context.h"
#include "platform/line.h"
#include "platform/session.h"

namespace dwx {

// Colour codes as ANSI colour sequences of the BBS's default table (Ansi), left out (Plain), or
// as they are for the BBS to turn into colours (Wwiv). The programs' own colour sequences
// (ESC [ ... m) pass in Ansi and Wwiv mode and are left out in Plain mode; every other sequence
// passes, a clear screen with a cursor home after it (terminals of today clear without moving
// the cursor).
class ColourStage : public ByteSink {
 public:
  ColourStage(ByteSink& below, ColourMode mode) : below_(below), mode_(mode) {}
  void Write(const char* data, size_t size) override;
  void Flush() override { below_.Flush(); }

 private:
  static constexpr size_t kMaxSequence = 32;  // a longer one passes as it is
  void EndSequence(std::string& out);
  ByteSink& below_;
  ColourMode mode_;
  bool after_code_ = false;
  std::optional<uint8_t> attribute_ = uint8_t{7};  // empty once the programs set colours themselves
  std::string sequence_;
};

// Plain text for a screen reader: colour codes and escape sequences left out; a clear screen
// becomes a blank line, a cursor position on the same line spaces up to its column (or a line
// end when it goes back to the first), the box and block characters of code page 437 a '-' (the
// horizontal lines) or a space. Letters and the other characters pass, as do CR, LF, BS, tab and
// bell; other control bytes are left out. A line made only of frame characters (dots, dashes,
// box lines) is left out, and a menu key glued into its word is spoken apart: "<C>reate stats"
// is "C, Create stats".
class ScreenReaderStage : public ByteSink {
 public:
  explicit ScreenReaderStage(ByteSink& below) : below_(below) {}
  void Write(const char* data, size_t size) override;
  void Flush() override;

 private:
  static constexpr size_t kMaxSequence = 32;  // a longer one is dropped whole
  void EndSequence(std::string& out);
  void Put(std::string& out, char c);
  ByteSink& below_;
  std::string line_;  // the line under way: whether it is a frame line is known at its end
  bool after_code_ = false;
  std::string sequence_;
  int column_ = 0;     // characters written since the last line end
  bool fresh_ = true;  // nothing written yet: a program before this one may have left a line open
};

// Code page 437 bytes 128..255 as UTF-8.
class Utf8OutputStage : public ByteSink {
 public:
  explicit Utf8OutputStage(ByteSink& below) : below_(below) {}
  void Write(const char* data, size_t size) override;
  void Flush() override { below_.Flush(); }

 private:
  ByteSink& below_;
};

// What a caller types, from a UTF-8 terminal or a code page 437 one alike: a well-formed UTF-8
// character as its code page 437 letter, every other byte as the code page 437 byte it is.
// A well-formed character that code page 437 has no letter for (an emoji, the euro sign, a
// glyph of a control byte) is dropped: it is no key of the game. ASCII passes as it is.
class Utf8InputStage : public ByteSource {
 public:
  explicit Utf8InputStage(ByteSource& below) : below_(below) {}
  int Read(int timeout_ms) override;
  bool Ready() override;

 private:
  static constexpr int kFollowMs = 50;  // how long a character's first byte waits for the rest
  ByteSource& below_;
  std::string held_;    // bytes read that are no UTF-8 after all: taken one by one, as they are
  bool ended_ = false;  // the input ended after the bytes held
};

// The output stages a session asks for, on top of below.
class OutputStages : public ByteSink {
 public:
  // A screen reader's stage takes the place of the colour stage. home_in_wwiv: colour codes as
  // they are, but a cursor home after each clear screen.
  OutputStages(ByteSink& below, ColourMode colour, Charset charset, bool screen_reader = false,
               bool home_in_wwiv = false);
  void Write(const char* data, size_t size) override { top_->Write(data, size); }
  void Flush() override { top_->Flush(); }

 private:
  std::optional<Utf8OutputStage> utf8_;
  std::optional<ColourStage> colour_;
  std::optional<ScreenReaderStage> screen_reader_;
  ByteSink* top_;
};

// The stages the session asks for; none for colour codes as they are in code page 437.
LineStages StagesFor(const Session& session);

}  // namespace dwx
