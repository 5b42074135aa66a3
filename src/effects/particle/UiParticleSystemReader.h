#pragma once
// Reads particle template files into template systems of the particle data manager. A file is
// read whole through the file layer (package archives, the virtual file system, the
// application package), parsed in place, and turned into the template of its name: a name
// already cached gives the cached template, the file's content unread. So far the template
// made from a file is an empty one; the system's keys and its techniques are read by the
// template reader proper.
//
// Bad files give null and a log line: an unreadable or empty file, text that is not
// well-formed XML, and elements nested deeper than MAX_NESTING (the parser descends one call
// per level). Main thread only.
#include <cstddef>

class MyParticleSystem;

namespace rapidxml {
template <class Ch>
class xml_document;
}  // namespace rapidxml

class UiParticleSystemReader {
public:
    static constexpr int MAX_NESTING = 256;

    virtual ~UiParticleSystemReader() = default;
    // `text` is zero-terminated (its `length` bytes and a zero after them) and is changed by
    // the in-place parse.
    virtual MyParticleSystem* ParseBuffer(char* text, const char* name, std::size_t length);
    virtual MyParticleSystem* ParseFile(const char* path, const char* name);
    // Writes the system back into a template file.
    virtual void SaveScript(MyParticleSystem* system, const char* path);

    MyParticleSystem* ParseScript(rapidxml::xml_document<char>* document, const char* name);
};
