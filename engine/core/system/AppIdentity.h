// Who the program is and where its files live: the product tag, version texts, the data
// folder and the program folder, and the fixed-size UTF-8 fields that carry these texts in
// blob headers and form posts. Kept small; the application shell builds on it.
#pragma once

#include "engine/core/text/UString.h"

#include <cstddef>
#include <vector>

inline constexpr const UChar* PRODUCT_TAG = u"KZ5";
inline constexpr const UChar* GAME_VERSION = u"0.01BETA";
inline constexpr const UChar* GAME_PATCH = u"a";
inline constexpr const UChar* BUILD_TAG = u"HQ2X";
inline constexpr const UChar* MAKER_FOLDER = u"Velmoran";
// The version a network game's handshake carries (a float32 on the wire), raised whenever the
// datagrams change: a copy of another build is refused with a line that names both versions
// instead of misreading the other's datagrams. 0.02: the accept carries the two link keys before
// the client's id. 0.03: a request carries its sender's proof, and the challenge, accept and refusal
// carry it back. 0.04: a link takes its place in the game as it opens, so that a refusal may follow
// an accept, which the client takes until it hears its server on the link. Apart from GAME_VERSION,
// which names the data folder and keys the saved files.
inline constexpr double NETWORK_VERSION = 0.04;

// The product tag "KZ5": it names the settings, log and crash files and heads blob headers.
UString getGameName();
// The private per-user data folder with a trailing "/", created when missing (see
// createUserDataFolder).
UString getUserDataFolder();
// The folder of the program file with a trailing "/"; read-only data resolves against it.
UString getProgramFolder();

// Stores the text as UTF-8 with a terminating zero in a field of `fieldSize` bytes, dropping
// whole wide characters from the end until it fits; bytes after the zero stay as they were.
void copyToUtf8Field(char* field, size_t fieldSize, const UString& text);
inline void copyToUtf8Field256(char (&field)[256], const UString& text)
{
    copyToUtf8Field(field, 256, text);
}
inline void copyToUtf8Field32(char (&field)[32], const UString& text)
{
    copyToUtf8Field(field, 32, text);
}
inline void copyToUtf8Field16(char (&field)[16], const UString& text)
{
    copyToUtf8Field(field, 16, text);
}
// The UTF-8 text of such a field, up to its zero or its end, whichever comes first.
UString toWideString(const char* field, size_t fieldSize);

// The command-line arguments after the program name, in order; filled by the program entry
// and read only by the log header.
extern std::vector<UString> commandLineParameters;
