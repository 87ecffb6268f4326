// The procedures of the `files` instrument that work on names through the
// application's file-name redirection: renaming, temporary files, splitting
// and joining paths, enciphering and deciphering files, and file checksums.
//
// Threads: RegisterFileProcedures runs once from the module's initialiser;
// the bodies run on the GUI thread inside CSystem::Invoke. Errors: reported
// through the procedures' ok/ErrorCode or ErrorCode/ErrorText outputs and
// results; none fails the call.
#pragma once

#include <cstdint>

#include "qk/types.h"

namespace qk_sys {

// Codes of the cipher procedures beside the system's error codes.
inline constexpr qk::DWORD kCipherKeyTooShort = 0xFFFFFFFF;
inline constexpr qk::DWORD kCipherUnknownKind = 0xFFFFFFFE;
inline constexpr qk::DWORD kCipherFileNotFound = 0xFFFFFFFD;
// The shortest keys of the two cipher kinds (bytes).
inline constexpr qk::DWORD kCipherMinKey1 = 8;
inline constexpr qk::DWORD kCipherMinKey2 = 32;
// The prefix of temporary files.
inline constexpr char kTempFilePrefix[] = "qka";

// How a file is enciphered or deciphered into a target (never in place):
// the tool library's file ciphers unless a test puts another in place. The
// result is 0 or the tool library's code; the previous one is returned.
using TFileCipher = std::uint32_t (*)(bool encrypt, std::uint32_t kind, std::uint32_t keyLength, const void* key,
                                      const char* source, const char* target);
TFileCipher SetFileCipher(TFileCipher cipher);

void RegisterFileProcedures();

}  // namespace qk_sys
