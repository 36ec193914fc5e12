#pragma once
// The fixed names of the game's files and of the programs it starts, in one place. Each is
// found in any case (platform/dosname.h) and made as spelled here. The texts the programs show
// spell the names out as they are shown.

#include <string>
#include <string_view>

namespace dwx::names {

// In the directory a program runs in.
inline constexpr const char* kConfig = "DWX.CFG";        // the settings, 187 bytes
inline constexpr const char* kNumberDat = "NUMBER.DAT";  // the user an access-letter program is for

// The BBS's drop files, and its user list in its data directory.
inline constexpr const char* kChainTxt = "CHAIN.TXT";
inline constexpr const char* kDoorSys = "DOOR.SYS";
inline constexpr const char* kDoor32Sys = "DOOR32.SYS";
inline constexpr const char* kUserList = "USER.LST";

// The run log and the one it rotates into (platform/event_log.h).
inline constexpr const char* kLog = "DWX.LOG";
inline constexpr const char* kOldLog = "DWX.LOG.1";

// The character files G<node>.DAT, the extensions of the journal and the save queue beside
// one, and the network's transfer files G<node>.UUE.
inline constexpr const char* kCharacterFiles = "G*.DAT";
inline constexpr const char* kJournalExtension = ".JNL";
inline constexpr const char* kJournalFiles = "G*.JNL";
inline constexpr const char* kSaveQueueExtension = ".SVQ";
inline constexpr const char* kTransferFiles = "G*.UUE";
// The unpack tool's copies of character files it puts aside while it replaces them.
inline constexpr const char* kPutAsideExtension = ".$$$";
inline constexpr const char* kPutAsideFiles = "G*.$$$";
inline std::string CharacterFileName(std::string_view node) {
  std::string name = "G";
  return name.append(node).append(".DAT");
}

// The network tools' sequence files, in the game directory.
inline constexpr const char* kSentSequence = "SENT.SEQ";
inline constexpr const char* kAppliedSequence = "APPLIED.SEQ";

// Lock files (platform/lock_map.h): the unpack tool's, the sent sequence's, and on Windows,
// which locks no directory, the one that stands for a directory's lock.
inline constexpr const char* kUnpackLock = "DWXUNPK.LCK";
inline constexpr const char* kSentLock = "SENT.LCK";
inline constexpr const char* kDirectoryLock = "DIR.LCK";

// The help texts in the game directory: dwx1.txt to dwx11.txt (the number as the caller typed
// it) and the appendix.
inline constexpr int kHelpTexts = 11;
inline std::string HelpTextName(std::string_view number) {
  return "dwx" + std::string(number) + ".txt";
}
inline constexpr const char* kAppendix = "appendix.txt";

// The programs the game starts, by their DOS names, in the game directory.
inline constexpr const char* kChargen = "CHARGEN.EXE";
inline constexpr const char* kBarter = "BARTER.EXE";
inline constexpr const char* kArGrant = "ARGRANT.EXE";
inline constexpr const char* kArRevoke = "ARREVOKE.EXE";
inline constexpr const char* kUuencode = "UUENCODE.COM";
inline constexpr const char* kUudecode = "UUDECODE.COM";

}  // namespace dwx::names
