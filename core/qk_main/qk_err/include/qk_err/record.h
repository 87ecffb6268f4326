// Fixed texts of the core library: the message records of qk_err_ and the
// keyword records of qk_keyw.
//
// A record is a bounded string of exactly its code page 1250 text and a
// terminator: its highest index is the text's length, which callers pass
// with it (qk_err::High). Records are constant data exported by qk_main and
// imported by name; each name refers to its array, so sizeof and High work on
// it as on any bounded string. The texts are written in the sources as UTF-8
// and turned into CP1250 while compiling (QK_RECORD), so a text that CP1250
// cannot hold, or a declared size that does not match its text, stops the
// build.
#pragma once

#include <cstddef>

#include "qk/cp1250.h"
#include "qk/types.h"

namespace qk_err {

// The highest index of a bounded string held in an array: its capacity.
template <std::size_t N>
constexpr qk::DWORD High(const char (&)[N]) {
  return qk::DWORD(N - 1);
}

// A table's reference to a record; an empty slot has no text (null) and
// highest index 0.
struct TRecordRef {
  const char* Text = nullptr;
  qk::DWORD High = 0;
};

// The reference to a record.
template <std::size_t N>
constexpr TRecordRef RecordRef(const char (&record)[N]) {
  return {record, High(record)};
}

namespace detail {

// The CP1250 bytes of one record, built while compiling; Tag keeps records
// of the same text apart (each record is its own object).
template <class Cz, class Tag>
struct TRecordStorage {
  struct THolder {
    char Text[Cz::size() + 1];
  };
  static constexpr THolder Make() {
    THolder h{};
    for (std::size_t i = 0; i < Cz::size(); ++i) h.Text[i] = Cz::data()[i];
    return h;
  }
  static constexpr THolder Holder = Make();
};

}  // namespace detail
}  // namespace qk_err

// Defines the record NAME (declared in a header as
// `extern const char (&NAME)[N]`) with the UTF-8 literal TEXT.
#define QK_RECORD(name, text)                                \
  struct name##_RecordTag;                                    \
  const char(&name)[::qk::Cp1250<text>::size() + 1] =         \
      ::qk_err::detail::TRecordStorage<::qk::Cp1250<text>, name##_RecordTag>::Holder.Text

// A table slot referring to a record.
#define QK_RECORD_REF(name) ::qk_err::TRecordRef{name, ::qk_err::High(name)}
