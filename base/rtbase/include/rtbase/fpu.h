// Floating-point control.
//
// The control word has the layout of the platform's runtime library: mask
// bits inexact 0x1, underflow 0x2, overflow 0x4, zero divide 0x8, invalid
// 0x10, denormal 0x80000 (a set bit masks the fault), rounding in 0x300 and
// precision 0x10000 (53 bits).
//
// On this platform a floating-point fault cannot be turned into an exception
// of the program safely, so the processor always keeps every fault masked:
// faulting operations give infinities and not-a-number values, and raise the
// status flags of <cfenv>. The mask bits are kept per thread as the caller
// set them, so the usual pattern works unchanged:
//   old = EnableFloatExceptions(); compute; RestoreFloatExceptions(old);
// and a caller that wants to know about faults tests its result (or
// std::fetestexcept after the computation).
#pragma once

#include <cstdint>

namespace rtbase {

inline constexpr std::uint32_t kFloatMaskInexact = 0x1;
inline constexpr std::uint32_t kFloatMaskUnderflow = 0x2;
inline constexpr std::uint32_t kFloatMaskOverflow = 0x4;
inline constexpr std::uint32_t kFloatMaskZeroDivide = 0x8;
inline constexpr std::uint32_t kFloatMaskInvalid = 0x10;
inline constexpr std::uint32_t kFloatMaskDenormal = 0x80000;
inline constexpr std::uint32_t kFloatMaskAll = 0x8001F;

// A translation of platform faults into exceptions of the program.
using TExceptionTranslator = void (*)(std::uint32_t code, void* info);

// Records the translation for the calling thread and returns the previous
// one. Faults are never delivered as signals here (see above), so the
// translation is not called.
TExceptionTranslator InstallExceptionTranslator();
// Clears the status flags; the faults invalid, denormal, zero divide,
// overflow and underflow count as unmasked, inexact stays masked. Returns
// the previous control word.
std::uint32_t EnableFloatExceptions();
// Masks all six faults. Returns the previous control word.
std::uint32_t DisableFloatExceptions();
std::uint32_t GetFloatControl();
// Clears the status flags and takes the six mask bits from word. Returns the
// previous control word.
std::uint32_t RestoreFloatExceptions(std::uint32_t word);

}  // namespace rtbase
