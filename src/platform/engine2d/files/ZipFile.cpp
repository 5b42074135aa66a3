/*
 * Walks a zip by index: a cursor into the archive's entry list picks the entry, and the archive
 * object does the opening, decoding and checksum work. Moving the cursor first closes the open
 * entry, so reads always belong to the entry opened last.
 */
#include "platform/engine2d/files/ZipFile.h"

namespace e2d {

bool ZipFile::open(const std::string& path) {
    m_cursor = 0;
    return m_zip.open(path.c_str());
}

void ZipFile::close() {
    m_zip.close();
    m_cursor = 0;
}

bool ZipFile::goToFirstEntry() {
    m_zip.closeEntry();
    m_cursor = 0;
    return m_cursor < m_zip.entryCount();
}

bool ZipFile::goToNextEntry() {
    m_zip.closeEntry();
    // The cursor stops at the entry count, so further calls after the end keep returning false.
    if (m_cursor < m_zip.entryCount()) ++m_cursor;
    return m_cursor < m_zip.entryCount();
}

bool ZipFile::getCurrentEntry(ZipEntry* entry) const {
    if (!entry || m_cursor >= m_zip.entryCount()) return false;
    const ZipEntryInfo& e = m_zip.entryAt(m_cursor);
    entry->name = e.name;
    entry->unpackedSize = e.unpackedSize;
    entry->isDirectory = e.isDirectory;
    return true;
}

bool ZipFile::openCurrentEntry() {
    if (m_cursor >= m_zip.entryCount() || m_zip.entryAt(m_cursor).isDirectory) return false;
    return m_zip.openEntry(m_cursor);
}

long ZipFile::readCurrentEntry(void* buffer, std::size_t length) { return m_zip.readOpenEntry(buffer, length); }

bool ZipFile::closeCurrentEntry() { return m_zip.closeEntry(); }

}  // namespace e2d
