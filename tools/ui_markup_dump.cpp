// ui_markup_dump: prints the segments the rich label's markup parser makes of a text, one
// JSON object a line, so game writers can check their markup and tests can check the parser.
//
//   ui_markup_dump --text MARKUP
//   ui_markup_dump FILE            (the whole file; "-" reads standard input)
//
// Each line is {"split":S,"text":T,"atoms":[...]}: S true for a line break, T the text (the
// break tag itself for a line break, null for a self-closing tag), and the tags open at the
// segment, outermost first, each {"name":N,"attrs":[[NAME,VALUE],...]} with its attributes
// in the order written. A byte that is not part of a well-formed UTF-8 character is written
// as \u00XX with its value. A label's markup ends at its first zero byte: so does the text
// read here, which standard error then says.
//
// Exit code 0 when the text was read, 1 when the file could not be read, 2 for wrong usage.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "ui/richlabel/UiMiniHtmlParser.h"

namespace {

const char kUsage[] =
    "usage: ui_markup_dump --text MARKUP\n"
    "       ui_markup_dump FILE      (\"-\" reads standard input)\n"
    "Prints each segment of the markup as one JSON line:\n"
    "  {\"split\":false,\"text\":\"x\",\"atoms\":[{\"name\":\"f\",\"attrs\":[[\"c\",\"1\"]]}]}\n";

// Length of the well-formed UTF-8 character at s (shortest form, no surrogates, at most
// U+10FFFF), or 0 when none starts there.
std::size_t utf8Length(const unsigned char* s) {
    const unsigned char b = s[0];
    std::size_t n;
    unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (s[1] < lo || s[1] > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if ((s[i] & 0xC0) != 0x80) return 0;
    return n;
}

void putString(std::string& out, const char* text) {
    if (!text) {
        out += "null";
        return;
    }
    out += '"';
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    char esc[8];
    while (*s) {
        const unsigned char c = *s;
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(esc, sizeof esc, "\\u%04X", c);
            out += esc;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t n = utf8Length(s)) {
            out.append(reinterpret_cast<const char*>(s), n);
            s += n;
            continue;
        } else {
            std::snprintf(esc, sizeof esc, "\\u%04X", c);
            out += esc;
        }
        ++s;
    }
    out += '"';
}

std::string segmentLine(const UiMiniHtmlParser::Data& d) {
    std::string out = "{\"split\":";
    out += d.split ? "true" : "false";
    out += ",\"text\":";
    putString(out, d.text);
    out += ",\"atoms\":[";
    for (uint32_t i = 0; i < d.atoms.size(); ++i) {
        if (i) out += ',';
        out += "{\"name\":";
        putString(out, d.atoms[i].name);
        out += ",\"attrs\":[";
        const UiMiniHtmlParser::List<UiMiniHtmlParser::Attr>& attrs = d.atoms[i].attributes;
        for (uint32_t k = 0; k < attrs.size(); ++k) {
            if (k) out += ',';
            out += '[';
            putString(out, attrs[k].name);
            out += ',';
            putString(out, attrs[k].value);
            out += ']';
        }
        out += "]}";
    }
    out += "]}\n";
    return out;
}

bool readAll(std::FILE* f, std::string* text) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
    return !std::ferror(f);
}

}  // namespace

int main(int argc, char** argv) {
    std::string text;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--text") == 0) {
        text = argv[2];
    } else if (argc == 2 && argv[1][0] != '-') {
        std::FILE* f = std::fopen(argv[1], "rb");
        if (!f || !readAll(f, &text)) {
            std::fprintf(stderr, "ui_markup_dump: cannot read %s: %s\n", argv[1], std::strerror(errno));
            if (f) std::fclose(f);
            return 1;
        }
        std::fclose(f);
    } else if (argc == 2 && std::strcmp(argv[1], "-") == 0) {
        if (!readAll(stdin, &text)) {
            std::fprintf(stderr, "ui_markup_dump: cannot read standard input: %s\n", std::strerror(errno));
            return 1;
        }
    } else {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos)
        std::fprintf(stderr, "ui_markup_dump: the text ends at the zero byte at offset %zu\n", zero);

    UiMiniHtmlParser parser;
    std::string out;
    for (const UiMiniHtmlParser::Data& d : parser.Parse(text.c_str())) out += segmentLine(d);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
