// The text operations of the OBJ and MTL formats: line classification,
// items, strings, real numbers and the four forms of face elements.
#include <cstring>

#include "glstream/stream.h"
#include "glview_/texts.h"
#include "rtbase/convert.h"
#include "rtbase/str.h"

namespace glstream {

namespace {

constexpr unsigned char kObjTab = 9, kObjLf = 10, kObjCr = 13, kObjSpace = 32;

// White characters include the line breaks and so end an item; ObjBlank covers only those that can
// stand between items of one line.
bool ObjWhite(unsigned char c) { return c == kObjTab || c == kObjLf || c == kObjCr || c == kObjSpace; }
bool ObjBlank(unsigned char c) { return c == kObjSpace || c == kObjTab; }
// Only a filter for the characters of a number: text such as "1-2" passes it, and the conversion
// afterwards decides whether it is valid.
bool ObjFloatChar(unsigned char c) {
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}
// "nan", "inf" or "infinity" in any case: words that other programs write
// for numbers no model can hold.
bool ObjNonFiniteWord(const unsigned char* text, DWORD length) {
  auto is = [&](const char* word) {
    const DWORD n = static_cast<DWORD>(std::strlen(word));
    if (length != n) return false;
    for (DWORD i = 0; i < n; ++i) {
      // Only the letters A to Z are lowered, so the result does not depend on a locale.
      const unsigned char c = text[i] >= 'A' && text[i] <= 'Z' ? text[i] + ('a' - 'A') : text[i];
      if (c != static_cast<unsigned char>(word[i])) return false;
    }
    return true;
  };
  return is("nan") || is("inf") || is("infinity");
}
// Signs are let through at any place in the run; the conversion in ReadIndex judges the number as
// a whole.
bool ObjIndexChar(unsigned char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-'; }

// The statement of a line: what it needs on the line, how many keyword
// characters it has, its code and whether blanks after it are skipped.
struct TLineRule {
  DWORD needs;
  DWORD keyword;
  DWORD code;
  bool skipBlanks;
};

// Chooses by the first one or two characters; second is 0 when the line has only one. For a
// comment the keyword length is 0, so the position stays on the '#'.
TLineRule ObjRule(unsigned char first, unsigned char second) {
  switch (first) {
    case '#': return {1, 0, objComment, false};
    case 'v':
      if (second == 'n') return {3, 2, objNormal, true};
      if (second == 't') return {3, 2, objTexCoord, true};
      return {3, 1, objVertex, true};
    case 'f': return {2, 1, objFace, true};
    case 'g': return {2, 1, objGroup, true};
    case 'm': return {7, 6, objMaterialLibrary, true};
    case 'u': return {7, 6, objUseMaterial, true};
    default: return {0, 0, objIgnored, false};
  }
}

TLineRule MtlRule(unsigned char first, unsigned char second) {
  switch (first) {
    case '#': return {1, 0, mtlComment, false};
    case 'n': return {7, 6, mtlNewMaterial, true};
    // The one keyword whose following blanks are not skipped: the position stays directly behind
    // it.
    case 'i': return {6, 5, mtlIllumination, false};
    case 'K':
      if (second == 'a') return {3, 2, mtlAmbient, true};
      if (second == 'd') return {3, 2, mtlDiffuse, true};
      if (second == 's') return {3, 2, mtlSpecular, true};
      return {0, 0, mtlIgnored, false};
    case 'N':
      if (second == 's') return {3, 2, mtlShininess, true};
      return {0, 0, mtlIgnored, false};
    case 'm': return {7, 6, mtlTextureMap, true};
    case 'd': return {2, 1, mtlDissolve, true};
    default: return {0, 0, mtlIgnored, false};
  }
}

// err := "Nelze převést textový řetězec " + text + kind.
void ConversionError(DWORD errHigh, char* err, const unsigned char* text, DWORD length, const char* kind) {
  SetError(errHigh, err, glview_::_Unable_to_convert_string.data());
  if (length > 0) rtbase::StrAppend(errHigh, err, length - 1, reinterpret_cast<const char*>(text));
  AppendError(errHigh, err, kind);
}

}  // namespace

// Steps to the next line that is not empty, classifies it and leaves the position on its first
// argument. For "vn 0 0 1" the line has 8 characters where 3 are needed, the position moves 2 for
// the keyword and 1 for the blank, and stands on the first 0.
DWORD CStream::ClassifyLine(bool mtl) {
  StepLine();
  DWORD code = objIgnored;
  if (size > 0 && position < size - 1) {
    const unsigned char first = textData[position];
    // lineEnd is the index of the line's last character, so a second character exists only while
    // position + 1 does not pass it.
    const unsigned char second = position + 1 <= lineEnd ? textData[position + 1] : 0;
    const TLineRule rule = mtl ? MtlRule(first, second) : ObjRule(first, second);
    // A statement too short for its rule is returned as objIgnored in both formats, with the
    // position still on its first character.
    if (rule.code != objIgnored && lineEnd - position + 1 >= rule.needs) {
      code = rule.code;
      position += rule.keyword;
      if (rule.skipBlanks) SkipBlanks();
    }
  }
  // Has to come last: it moves the position only if the line just classified is a single character
  // at the very start of the data.
  LeaveFirstLine();
  return code;
}

DWORD CStream::OBJ_SetLineOBJ() { return ClassifyLine(false); }
DWORD CStream::OBJ_SetLineMTL() { return ClassifyLine(true); }

// Reads up to the next white character and then skips blanks, so the next item can be read at
// once. With nothing at the position the item is empty and the call still succeeds. On failure the
// position stays where the reading stopped.
BOOLEAN CStream::OBJ_ReadItem(DWORD errHigh, char* err, DWORD high, char* item) {
  DWORD n = 0;
  while (size > 0 && position < size - 1 && !ObjWhite(textData[position])) {
    if (n > high) {
      SetError(errHigh, err, glview_::_Identifier_too_long.data());
      return 0;
    }
    item[n++] = static_cast<char>(textData[position]);
    ++position;
  }
  // The loop can end with all high + 1 places filled. There is then no place for the terminator,
  // so the longest item accepted has high characters.
  if (n > high) {
    SetError(errHigh, err, glview_::_Identifier_too_long.data());
    return 0;
  }
  item[n] = 0;
  SkipBlanks();
  return 1;
}

// Tells whether another item follows on the line. Without advance the position is left alone; with
// it the item and the blanks after it are passed, but never a line break, so the position stays on
// the same line.
BOOLEAN CStream::OBJ_CheckItemOnLine(BOOLEAN advance) {
  if (size == 0) return 0;
  const DWORD last = size - 1;
  DWORD p = position;
  while (p < last && ObjBlank(textData[p])) ++p;
  const bool found = p < last && !ObjWhite(textData[p]);
  if (advance) {
    while (p < last && !ObjWhite(textData[p])) ++p;
    while (p < last && ObjBlank(textData[p])) ++p;
    position = p;
  }
  return found ? 1 : 0;
}

// Takes the rest of the line, inner blanks included, and trims its right end. A position beyond
// lineEnd gives an empty string.
BOOLEAN CStream::OBJ_ReadString(DWORD errHigh, char* err, DWORD high, char* text) {
  const DWORD n = position <= lineEnd && size > 0 ? lineEnd - position + 1 : 0;
  if (n > high) {
    SetError(errHigh, err, glview_::_String_too_long.data());
    return 0;
  }
  if (n > 0) std::memcpy(text, textData + position, n);
  text[n] = 0;
  rtbase::StrTrimRight(high, text);
  // The position rests on the last character and not behind it; StepLine goes on from lineEnd in
  // any case.
  if (n > 0) position = lineEnd;
  return 1;
}

// Reads one number and skips the blanks after it, so coordinates can be read one after another.
BOOLEAN CStream::OBJ_ReadFloatNumber(DWORD errHigh, char* err, float* value) {
  const DWORD last = size > 0 ? size - 1 : 0;
  const DWORD start = position;
  DWORD end = start;
  while (end < last && ObjFloatChar(textData[end])) ++end;
  DWORD itemEnd = end;
  while (itemEnd < last && !ObjWhite(textData[itemEnd])) ++itemEnd;
  // A number followed by more than a number ("-inf", "1,5"), and the words
  // for NaN and infinity, are refused whole.
  if (itemEnd > end && (end > start || ObjNonFiniteWord(textData + start, itemEnd - start))) {
    ConversionError(errHigh, err, textData + start, itemEnd - start, glview_::_to_float_number.data());
    return 0;
  }
  // No number here gives 0 without an error, so for "v 1 2" the third coordinate reads as 0.
  if (end == start) {
    *value = 0.0f;
    SkipBlanks();
    return 1;
  }
  // The position moves on before the conversion, so it is past the number even if the conversion
  // fails. The refusal above leaves it at the start of the item.
  position = end;
  SkipBlanks();
  if (!TextToFloat(start, end - start, value)) {
    ConversionError(errHigh, err, textData + start, end - start, glview_::_to_float_number.data());
    return 0;
  }
  return 1;
}

// Only finds the form of the element and the ranges of its numbers; the OBJ_ReadFaceElement
// methods convert them. The second range is the normal for "7//3" but the texture coordinate for
// "7/2" and "7/2/3". With feNone some ranges can still be filled, so the code has to be tested
// first.
DWORD CStream::OBJ_CheckFaceElementType(DWORD* vStart, DWORD* vLen, DWORD* secondStart, DWORD* secondLen,
                                        DWORD* thirdStart, DWORD* thirdLen, BOOLEAN advance) {
  *vStart = *vLen = *secondStart = *secondLen = *thirdStart = *thirdLen = 0;
  DWORD code = feNone;
  if (size > 0 && position <= lineEnd && position < size - 1) {
    const DWORD end = lineEnd + 1;  // one past the line's last character
    DWORD p = position;
    auto number = [&](DWORD* start, DWORD* len) {
      *start = p;
      while (p < end && ObjIndexChar(textData[p])) ++p;
      *len = p - *start;
      return *len > 0;
    };
    // This looks without moving, while number and slash consume what they find. The order of the
    // tests below therefore matters.
    auto ended = [&] { return p >= end || ObjBlank(textData[p]); };
    auto slash = [&] {
      if (p < end && textData[p] == '/') {
        ++p;
        return true;
      }
      return false;
    };
    if (number(vStart, vLen)) {
      if (ended()) {
        code = feVertex;
      } else if (slash()) {
        // A second slash right after the first means that the texture coordinate is left out. For
        // "7/" neither branch finds a number and the code stays feNone.
        if (slash()) {
          if (number(secondStart, secondLen) && ended()) code = feVertexNormal;
        } else if (number(secondStart, secondLen)) {
          if (ended()) {
            code = feVertexTex;
          } else if (slash() && number(thirdStart, thirdLen) && ended()) {
            code = feVertexTexNormal;
          }
        }
      }
    }
  }
  // Moves past the whole item whatever its form, so an element that was not recognised cannot hold
  // up the caller's loop.
  if (advance) OBJ_CheckItemOnLine(1);
  return code;
}

// Turns an OBJ index, which counts from 1 or back from the end, into one that counts from 0.
// Success does not mean that the element exists: the caller has to compare *index with its count.
BOOLEAN CStream::ReadIndex(DWORD errHigh, char* err, DWORD start, DWORD length, DWORD count, DWORD* index) {
  if (length > kNumberHigh) {
    SetError(errHigh, err, glview_::_Number_string_too_long.data());
    return 0;
  }
  const char* text = reinterpret_cast<const char*>(textData + start);
  bool ok = true;
  const std::int64_t n = length == 0 ? 0 : rtbase::StrToInt(length - 1, text, 10, ok);
  if (!ok || length == 0) {
    ConversionError(errHigh, err, textData + start, length, glview_::_to_integer_number.data());
    return 0;
  }
  // With count 8, -1 gives 8 and so index 7, and -8 gives index 0. Both -9 and 0 end up as
  // 0xFFFFFFFF. A positive 9 gives index 8, which is already outside.
  const std::int64_t absolute = n < 0 ? n + std::int64_t{count} + 1 : n;
  // 0 and indices before the first element come out at or beyond count.
  *index = absolute >= 1 && absolute <= std::int64_t{0xFFFFFFFF} ? static_cast<DWORD>(absolute - 1) : 0xFFFFFFFFu;
  return 1;
}

BOOLEAN CStream::OBJ_ReadFaceElement_v__n(DWORD errHigh, char* err, DWORD* vertex, DWORD* normal, DWORD vertexCount,
                                          DWORD normalCount, DWORD vStart, DWORD vLen, DWORD nStart, DWORD nLen) {
  // The second number is converted only if the first succeeded, so after a failure *vertex may be
  // set while *normal is not. The other forms work in the same way.
  return ReadIndex(errHigh, err, vStart, vLen, vertexCount, vertex) &&
         ReadIndex(errHigh, err, nStart, nLen, normalCount, normal);
}

BOOLEAN CStream::OBJ_ReadFaceElement_v_t_n(DWORD errHigh, char* err, DWORD* vertex, DWORD* tex, DWORD* normal,
                                           DWORD vertexCount, DWORD texCount, DWORD normalCount, DWORD vStart,
                                           DWORD vLen, DWORD tStart, DWORD tLen, DWORD nStart, DWORD nLen) {
  return ReadIndex(errHigh, err, vStart, vLen, vertexCount, vertex) &&
         ReadIndex(errHigh, err, tStart, tLen, texCount, tex) &&
         ReadIndex(errHigh, err, nStart, nLen, normalCount, normal);
}

BOOLEAN CStream::OBJ_ReadFaceElement_v_t(DWORD errHigh, char* err, DWORD* vertex, DWORD* tex, DWORD vertexCount,
                                         DWORD texCount, DWORD vStart, DWORD vLen, DWORD tStart, DWORD tLen) {
  return ReadIndex(errHigh, err, vStart, vLen, vertexCount, vertex) &&
         ReadIndex(errHigh, err, tStart, tLen, texCount, tex);
}

BOOLEAN CStream::OBJ_ReadFaceElement_v(DWORD errHigh, char* err, DWORD* vertex, DWORD vertexCount, DWORD start,
                                       DWORD length) {
  return ReadIndex(errHigh, err, start, length, vertexCount, vertex);
}

}  // namespace glstream
