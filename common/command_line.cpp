#include "common/command_line.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "common/drop_file.h"
#include "common/drop_file_lines.h"
#include "platform/telnet.h"

namespace dwx {

namespace {

constexpr int64_t kMinuteMs = 60 * 1000;
constexpr int kMaxNode = 65535;

using Apply = std::optional<std::string> (*)(CommandLine&, std::string_view value);

// One option. value_name is empty for an option without a value.
struct OptionSpec {
  // Must be two characters long where the option takes a value, because the parser splits -DPATH
  // after the second.
  const char* short_name;  // "-D", or nullptr
  const char* long_name;   // "--dropfile"
  const char* value_name;
  const char* help;
  // Stores the value and returns nullopt, or returns the refusal text. An option without a value
  // is called with an empty string.
  Apply apply;
};

const OptionSpec kOptions[] = {
    {"-D", "--dropfile", "PATH",
     "the caller's drop file (CHAIN.TXT, DOOR.SYS or DOOR32.SYS), or a directory that holds one",
     [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
       if (v.empty()) return "-D needs a drop file or a directory";
       cl.drop_file = std::string(v);
       return std::nullopt;
     }},
    {nullptr, "--colour", "wwiv|ansi|plain|auto",
     "colour codes as they are, as ANSI colours, or left out; auto: ANSI when the drop file says "
     "so",
     [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
       if (v == "wwiv")
         cl.colour = ColourMode::Wwiv;
       else if (v == "ansi")
         cl.colour = ColourMode::Ansi;
       else if (v == "plain")
         cl.colour = ColourMode::Plain;
       else if (v == "auto")
         cl.colour = ColourMode::Auto;
       else
         return "--colour takes wwiv, ansi, plain or auto, not \"" + std::string(v) + "\"";
       return std::nullopt;
     }},
    {nullptr, "--charset", "cp437|utf8", "the caller's character set",
     [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
       if (v == "cp437")
         cl.charset = Charset::Cp437;
       else if (v == "utf8")
         cl.charset = Charset::Utf8;
       else
         return "--charset takes cp437 or utf8, not \"" + std::string(v) + "\"";
       return std::nullopt;
     }},
    {nullptr, "--input", "auto|cp437",
     "what the caller types: UTF-8 where it is well-formed UTF-8, else code page 437 (auto, the "
     "default); or code page 437 as it is",
     [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
       if (v == "auto")
         cl.typed_utf8 = true;
       else if (v == "cp437")
         cl.typed_utf8 = false;
       else
         return "--input takes auto or cp437, not \"" + std::string(v) + "\"";
       return std::nullopt;
     }},
    {nullptr, "--screen-reader", "",
     "plain text for a screen reader: no colours, no cursor movement, no box characters",
     [](CommandLine& cl, std::string_view) -> std::optional<std::string> {
       cl.screen_reader = true;
       return std::nullopt;
     }},
    {nullptr, "--time-left", "MINUTES", "the caller's time left, over what the drop file says",
     [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
       const std::optional<int64_t> ms = DropDurationMs(v, kMinuteMs);
       size_t end = (!v.empty() && v[0] == '+') ? 1 : 0;
       while (end < v.size() && ((v[end] >= '0' && v[end] <= '9') || v[end] == '.')) ++end;
       // No time left is 0; less than none is a mistake on the command line.
       if (!ms || end != v.size())
         return "--time-left takes a number of minutes, not \"" + std::string(v) + "\"";
       cl.time_left_ms = *ms;
       return std::nullopt;
     }},
    {nullptr, "--socket", "FD",
     "the caller's telnet connection, an open socket the BBS handed over (WWIV %H, Synchronet %h)",
     [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
       int fd = 0;
       // Nine digits at most keep fd at or below 999999999, so the sum below cannot overflow an
       // int. A sign is no digit, so a negative number is refused as well.
       bool digits = !v.empty() && v.size() <= 9;
       for (char c : v) {
         digits = digits && c >= '0' && c <= '9';
         if (digits) fd = fd * 10 + (c - '0');
       }
       if (!digits) return "--socket takes a descriptor number, not \"" + std::string(v) + "\"";
       cl.socket = fd;
       return std::nullopt;
     }},
    {nullptr, "--telnet", "auto|yes|no",
     "whether the socket speaks telnet: auto asks the other end (the default); yes for the "
     "caller's own connection (WWIV %H), no for a pass-through the BBS relays (Synchronet %h)",
     [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
       if (v == "auto")
         cl.telnet = TelnetMode::Auto;
       else if (v == "yes")
         cl.telnet = TelnetMode::Telnet;
       else if (v == "no")
         cl.telnet = TelnetMode::Plain;
       else
         return "--telnet takes auto, yes or no, not \"" + std::string(v) + "\"";
       return std::nullopt;
     }},
    {"-N", "--node", "N", "the node number, where the drop file names none (CHAIN.TXT)",
     [](CommandLine& cl, std::string_view v) -> std::optional<std::string> {
       int node = 0;
       // Five digits reach 99999 at most, which an int holds; the range check after the loop then
       // cuts that down to kMaxNode. Once digits is false it stays false and node stops growing.
       bool digits = !v.empty() && v.size() <= 5;
       for (char c : v) {
         digits = digits && c >= '0' && c <= '9';
         if (digits) node = node * 10 + (c - '0');
       }
       if (!digits || node < 1 || node > kMaxNode)
         return "--node takes a number from 1 to " + std::to_string(kMaxNode) + ", not \"" +
                std::string(v) + "\"";
       cl.node = node;
       return std::nullopt;
     }},
    {nullptr, "--help", "", "this text",
     [](CommandLine& cl, std::string_view) -> std::optional<std::string> {
       cl.help = true;
       return std::nullopt;
     }},
    {nullptr, "--version", "", "the version",
     [](CommandLine& cl, std::string_view) -> std::optional<std::string> {
       cl.version = true;
       return std::nullopt;
     }},
};

const char* ColourName(ColourMode m) {
  switch (m) {
    case ColourMode::Wwiv:
      return "wwiv";
    case ColourMode::Ansi:
      return "ansi";
    case ColourMode::Plain:
      return "plain";
    case ColourMode::Auto:
      return "auto";
  }
  return "wwiv";
}

// Minutes with four decimals: whole seconds survive the way back.
std::string MinutesText(int64_t ms) {
  char text[40];
  // The remainder is scaled to ten-thousandths of a minute and padded to four digits: 61000 ms
  // leaves 1000, which gives 166 and so "1.0166". Needs ms of 0 or more, as a negative remainder
  // would print a second minus sign; SessionArguments clamps it before the call.
  std::snprintf(text, sizeof text, "%lld.%04lld", static_cast<long long>(ms / kMinuteMs),
                static_cast<long long>((ms % kMinuteMs) * 10000 / kMinuteMs));
  return text;
}

}  // namespace

std::variant<CommandLine, std::string> ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine cl;
  for (size_t i = 0; i < args.size(); ++i) {
    // --color is --colour spelt the American way.
    const std::string arg = args[i] == "--color" || args[i].starts_with("--color=")
                                ? "--colour" + args[i].substr(7)
                                : args[i];
    const OptionSpec* found = nullptr;
    std::optional<std::string> inline_value;
    for (const OptionSpec& o : kOptions) {
      const std::string long_name = o.long_name;
      if (arg == long_name || (o.short_name && arg == o.short_name)) {
        found = &o;
      } else if (arg.compare(0, long_name.size() + 1, long_name + "=") == 0) {
        found = &o;
        inline_value = arg.substr(long_name.size() + 1);
      } else if (*o.value_name && o.short_name && arg.size() > 2 &&
                 arg.compare(0, 2, o.short_name) == 0) {
        found = &o;
        inline_value = arg.substr(2);
      }
      if (found) break;
    }
    if (!found) return "unknown option \"" + arg + "\" (--help lists them)";
    std::string value;
    if (*found->value_name) {
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return std::string(found->long_name) + " needs a value: " + found->value_name;
      }
    } else if (inline_value) {
      return std::string(found->long_name) + " takes no value";
    }
    if (std::optional<std::string> refusal = found->apply(cl, value)) return *refusal;
  }
  return cl;
}

std::string UsageText(std::string_view program) {
  std::string text = "Usage: " + std::string(program) + " [options]\n";
  text += "Without options the caller comes from CHAIN.TXT in the CHAIN.TXT Path of DWX.CFG.\n";
  for (const OptionSpec& o : kOptions) {
    // Four spaces are as wide as "-D, ", so the long names line up.
    std::string names = o.short_name ? std::string(o.short_name) + ", " : std::string("    ");
    names += o.long_name;
    if (*o.value_name) names += std::string(" ") + o.value_name;
    text += "  " + names + "\n      " + o.help + "\n";
  }
  return text;
}

Session SessionFromCommandLine(const CommandLine& cl, const std::filesystem::path& cwd) {
  Session s;
  if (cl.drop_file) {
    std::filesystem::path path = *cl.drop_file;
    if (path.is_relative()) path = cwd / path;
    try {
      const std::filesystem::path file = FindDropFile(path);
      const DropFileFacts facts = ReadDropFile(file);
      s.from_drop_file = true;
      s.drop_file = file.lexically_normal();
      s.user_number = static_cast<int16_t>(*facts.user_number);
      s.handle = facts.handle;
      s.ansi = facts.ansi;
      s.node = facts.node;
      s.comm_type = facts.comm_type;
      s.comm_handle = facts.comm_handle;
      s.time_left_ms = facts.time_left_ms;
    } catch (const DropFileError& e) {
      throw SessionError{e.message};
    }
  }
  // The caller's line: the socket named, or the one DOOR32.SYS names for a telnet caller. ENiGMA
  // and Mystic write comm type 2 with -1, 0 or 1 for a door on standard input and output, so a
  // handle that is no open socket means just that.
  if (cl.socket) {
    if (!IsSocket(*cl.socket)) {
      throw SessionError{"--socket " + std::to_string(*cl.socket) + " is not an open socket"};
    }
    s.socket_fd = *cl.socket;
    s.socket_by_option = true;
  } else if (s.comm_type == 2 && s.comm_handle > 2 && s.comm_handle <= INT_MAX &&
             IsSocket(static_cast<int>(s.comm_handle))) {
    s.socket_fd = static_cast<int>(s.comm_handle);
  }
  s.telnet = cl.telnet.value_or(TelnetMode::Auto);
  if (cl.node && s.node == 0) {
    s.node = *cl.node;
    s.node_by_option = true;
  }
  if (cl.time_left_ms) {
    s.time_left_ms = cl.time_left_ms;
    s.time_limited_by_option = true;
  }
  if (s.time_left_ms && *s.time_left_ms >= kUnlimitedMinutes * kMinuteMs) s.time_left_ms.reset();
  s.colour_by_option = cl.colour.has_value();
  s.colour = cl.colour.value_or(cl.drop_file ? ColourMode::Auto : ColourMode::Wwiv);
  // Without a drop file to ask, the caller has ANSI: the programs write ANSI sequences anyway.
  if (s.colour == ColourMode::Auto) {
    s.colour = (!s.from_drop_file || s.ansi) ? ColourMode::Ansi : ColourMode::Plain;
  }
  s.charset_by_option = cl.charset.has_value();
  s.charset = cl.charset.value_or(Charset::Cp437);
  s.screen_reader = cl.screen_reader;
  // A BBS may pass on what its callers type unconverted, from UTF-8 terminals and code page 437
  // ones alike: each is taken as what it is, whatever the output's character set.
  s.typed_utf8 = cl.typed_utf8.value_or(true);
  s.input_by_option = cl.typed_utf8.has_value();
  // A bell or a clear screen in a name is no text a screen reader can speak.
  if (s.screen_reader) s.record_texts = RecordTexts::Dropped;
  return s;
}

std::vector<std::string> SessionArguments(const Session& session, std::optional<int64_t> ms_left) {
  std::vector<std::string> args;
  if (!session.Any()) return args;
  if (session.from_drop_file) {
    args.push_back("-D");
    args.push_back(session.drop_file.string());
  }
  args.push_back("--colour");
  args.push_back(ColourName(session.colour));
  args.push_back("--charset");
  args.push_back(session.charset == Charset::Utf8 ? "utf8" : "cp437");
  if (session.screen_reader) args.push_back("--screen-reader");
  if (session.input_by_option) {
    args.push_back("--input");
    args.push_back(session.typed_utf8 ? "auto" : "cp437");
  }
  if (session.socket_fd >= 0) {  // the same descriptor: started programs inherit it
    args.push_back("--socket");
    args.push_back(std::to_string(session.socket_fd));
    // What the door found out: the started program does not ask again.
    args.push_back("--telnet");
    args.push_back(session.telnet == TelnetMode::Plain    ? "no"
                   : session.telnet == TelnetMode::Telnet ? "yes"
                                                          : "auto");
  }
  if (session.node_by_option) {
    args.push_back("--node");
    args.push_back(std::to_string(session.node));
  }
  if (ms_left) {
    args.push_back("--time-left");
    args.push_back(MinutesText(std::max<int64_t>(*ms_left, 0)));
  } else if (session.time_limited_by_option) {
    args.push_back("--time-left");
    args.push_back(std::to_string(kUnlimitedMinutes));
  }
  return args;
}

}  // namespace dwx
