/*
 * Picks start points from a stored list and offsets them by the emitter position. Attributes fill
 * the list, either one appended point at a time or by a text that replaces it whole, and
 * InitParticlePos reads it at random or through a walking index. Replacing the list by text resets
 * that index, while appending leaves the walk where it is.
 */
#include "effects/particle/emitters/UiParticlePositionEmitter.h"

#include <cstring>
#include <string>

#include "effects/particle/UiParticleHelper.h"
#include "effects/particle/UiParticleKeys.h"

UiParticlePositionEmitter::UiParticlePositionEmitter(UiParticleTechnique* technique) : UiParticleEmitter(technique) {
    m_typeName = "Position";
}

void UiParticlePositionEmitter::InitParticlePos(UiParticle* particle) {
    const std::size_t n = m_positions.size();
    if (n == 0) return;
    if (m_random) {
        // The fraction is cut off: with 4 points a draw of 0.6 gives 2.4, so index 2.
        std::size_t i = static_cast<std::size_t>(UiParticleHelper::UnitRandom() * static_cast<double>(n));
        // A draw of exactly 1 would give index n, one past the end.
        if (i >= n) i = n - 1;
        particle->position = m_position + m_positions[i];
        return;
    }
    // A list made shorter by a copy restarts the walk.
    if (m_nextIndex >= n) m_nextIndex = 0;
    particle->position = m_position + m_positions[m_nextIndex];
    if (++m_nextIndex >= n) m_nextIndex = 0;
}

void UiParticlePositionEmitter::CopyAttributesTo(UiParticleEmitter* target) {
    UiParticleEmitter::CopyAttributesTo(target);
    UiParticlePositionEmitter* list = dynamic_cast<UiParticlePositionEmitter*>(target);
    if (!list || list == this) return;
    // The walking index is not copied; the target goes on from its own place in the new list.
    list->m_positions = m_positions;
    list->m_random = m_random;
}

void UiParticlePositionEmitter::SetPositionList(const char* text) {
    m_positions.clear();
    m_nextIndex = 0;
    if (!text) return;
    // Declared outside the loop, so components that a piece leaves unwritten keep the values of
    // the piece before.
    e2d::Vec3 carried;
    const char* p = text;
    for (;;) {
        const char* bar = std::strchr(p, '|');
        const std::size_t length = bar ? static_cast<std::size_t>(bar - p) : std::strlen(p);
        // Empty pieces add no point: "1 2 3||4 5 6|" gives two. The closing bar that GetAttribute
        // writes is therefore harmless when its text is read back.
        if (length > 0) {
            char piece[MAX_PIECE + 1];
            // A longer piece is cut to MAX_PIECE characters; the extra byte of the array is for
            // the terminator.
            const std::size_t kept = length < MAX_PIECE ? length : MAX_PIECE;
            std::memcpy(piece, p, kept);
            piece[kept] = '\0';
            UiParticleHelper::ParseVec3(piece, &carried);
            m_positions.push_back(carried);
        }
        if (!bar) break;
        p = bar + 1;
    }
}

bool UiParticlePositionEmitter::SetAttribute(unsigned keyHash, const char* value) {
    switch (keyHash) {
        case UiParticleKey::pos_random: m_random = UiParticleHelper::ParseBool(value); return true;
        case UiParticleKey::position_list: SetPositionList(value); return true;
        case UiParticleKey::position: {
            e2d::Vec3 point;
            UiParticleHelper::ParseVec3(value, &point);
            m_positions.push_back(point);
            return true;
        }
        default: return UiParticleEmitter::SetAttribute(keyHash, value);
    }
}

bool UiParticlePositionEmitter::GetAttribute(const char* key, char* buffer, std::size_t length) {
    if (!key) return false;
    if (std::strcmp(key, "pos_random") == 0) return WriteAttributeText(buffer, length, UiParticleHelper::ToString(m_random));
    if (std::strcmp(key, "position_list") == 0) {
        std::string text;
        for (const e2d::Vec3& p : m_positions) {
            text += UiParticleHelper::ToString(p);
            text += '|';
        }
        return WriteAttributeText(buffer, length, text.c_str());
    }
    return UiParticleEmitter::GetAttribute(key, buffer, length);
}

void UiParticlePositionEmitter::SaveScript(tinyxml2::XMLDocument* document, tinyxml2::XMLElement* element) {
    UiParticleEmitter::SaveScript(document, element);
    if (!document || !element) return;
    if (!m_random) SaveKeyElement(document, element, "pos_random", UiParticleHelper::ToString(false));
    // One element per point, in list order, so that loading them appends the same sequence again.
    for (const e2d::Vec3& p : m_positions) SaveKeyElement(document, element, "position", UiParticleHelper::ToString(p));
}
