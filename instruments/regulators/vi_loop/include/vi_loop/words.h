// The section words and inspector hints the three regulators share
// (CP1250).
//
// Threads: any. Errors: none.
#pragma once

#include "qk/cp1250.h"

namespace vi_loop {

using namespace qk::literals;

inline constexpr char kwWISH_VALUE[] = "wish_value";
inline constexpr char kwINVERSE[] = "inverse";
inline constexpr char kwSHOW_DESCRIPTION[] = "show_description";

inline const char* const kHintBlink = "Podmínka pro blikání"_cz;
inline const char* const kHintBlinkRate = "Frekvence blikání"_cz;
inline const char* const kHintCondition = "Podmínka regulace"_cz;
inline const char* const kHintWish = "Žádaná hodnota"_cz;
inline const char* const kHintExpression = "Regulovaná veličina"_cz;
inline const char* const kHintOutput = "Akční zásah"_cz;
inline const char* const kHintInverse = "Inverzní chod"_cz;
inline const char* const kHintReceivers = "Seznam jmen objektů přijímajících zprávy"_cz;
inline const char* const kHintShowDescription = "Zobrazení popisu sekcí regulátoru"_cz;

// The reasons of an activation that only blink: nothing further is done
// on them (the boolean regulator goes on).
inline constexpr qk::DWORD kBlinkOnlyReason = 1u << 4;
// The attributes of an output element's entry.
inline constexpr std::uint64_t kOutputEntryAttributes = 0;

}  // namespace vi_loop
