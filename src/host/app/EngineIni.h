#pragma once
// The UI launch's reading of "engine.ini": the whole text as INI through inih's stream
// parser, with a line reader over the text in memory. Only section "system" is used:
//   log    = decimal integer: the 2D log level (above 0 the scripts' print goes to the
//            debug log too); the leading digits count ("3x" is 3, "x" is 0), out-of-range
//            values are held at the ends of the int range
//   format = free text: each of "etc", "pvr" and "dds" in it (case-sensitive) ORs 0x80, 0x20
//            or 0x100 into the texture-format flags
// Every other key and section is refused (inih counts the line as an error, the parse goes
// on, and its result is not used). Any thread; no state.

struct UiStartupSettings {
    int logLevel = 0;
    int textureFormatFlags = 0;
};

constexpr int kTextureFormatEtc = 0x80;
constexpr int kTextureFormatPvr = 0x20;
constexpr int kTextureFormatDds = 0x100;

// inih's line reader over a NUL-terminated text; `stream` is a `const char**` cursor into it.
// Skips line feeds and carriage returns, then copies up to the next line feed, carriage
// return or NUL, at most size - 1 characters (a longer line goes on as the next line), and
// leaves the cursor on the first character not copied. Null at the end of the text, and for
// a size below 2 (nothing is copied then).
char* readIniLine(char* buffer, int size, void* stream);

// inih's handler; `settings` is a UiStartupSettings. 1 when the entry was used, else 0.
int handleIniEntry(void* settings, const char* section, const char* name, const char* value);

// The "log" value as an integer: optional blanks and sign, then the leading digits.
int iniLogLevel(const char* value);

// Parses the text into `settings` (which keeps what it had for the keys the text lacks).
// inih's result: 0, or the number of the first line it refused.
int parseEngineIni(const char* text, UiStartupSettings* settings);
