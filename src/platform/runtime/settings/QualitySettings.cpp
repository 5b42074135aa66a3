/*
 * Holds a list of quality levels, an index to the one in use and some rendering switches that
 * belong to no level. The constructor goes through Reset, so a new object and a reset one get the
 * same values. The setters at the end edit the level in use, not the whole list.
 */
#include "platform/runtime/settings/QualitySettings.h"

#include "platform/runtime/core/LogFrontEnd.h"

namespace rt {

QualitySettings::QualitySettings() { Reset(); }

void QualitySettings::Reset() {
    // Fastest to finest; the game starts on the middle one.
    static const struct {
        const char* name;
        int shadows;
        float distance;
        int antiAliasing;
        int anisotropic;
        int cascades;
    } kLevels[] = {
        {"Fastest", 0, 15.0f, 0, 0, 1},  {"Fast", 0, 20.0f, 0, 0, 1},     {"Simple", 1, 20.0f, 0, 1, 1},
        {"Good", 2, 40.0f, 0, 1, 2},     {"Beautiful", 2, 70.0f, 2, 2, 2}, {"Fantastic", 2, 150.0f, 4, 2, 4},
    };
    // Without this a second Reset would append another six levels behind the first ones.
    m_QualitySettings.clear();
    for (const auto& l : kLevels) {
        QualityLevel level;
        level.name = l.name;
        level.shadows = l.shadows;
        level.shadowDistance = l.distance;
        level.antiAliasing = l.antiAliasing;
        level.anisotropicTextures = l.anisotropic;
        level.shadowCascades = l.cascades;
        m_QualitySettings.push_back(level);
    }
    // Counted from 0, so 3 selects "Good"; reordering the table above changes which level this
    // means.
    m_CurrentQuality = 3;
    m_BufferScaleFactor = 1.0f;
    m_AfterPostGrab = false;
    m_UseDepthRT = false;
    m_DepthRTScale = 0.5f;
    m_BinShaderCache = true;
    m_ShaderSkin = false;
    m_ShadowResolution = 1024;
    m_LightmappedShadow = true;
}

bool QualitySettings::SetCurrentIndex(int index) {
    // With the six default levels 0 to 5 pass; anything else is logged and the current level
    // stays.
    if (index < 0 || index >= GetQualitySettingsCount()) {
        LogMessage(kLogError, "QualitySettings: there is no quality level %d", index);
        return false;
    }
    m_CurrentQuality = index;
    return true;
}

// The value is written into the level that GetCurrent() gives at the time of the call, so
// selecting another level later does not carry it along.
void QualitySettings::SetAntiAliasing(int samples) { GetCurrent().antiAliasing = samples; }
void QualitySettings::SetAnisotropicTextures(int mode) { GetCurrent().anisotropicTextures = mode; }
void QualitySettings::SetShadowDistance(float distance) { GetCurrent().shadowDistance = distance; }

QualitySettings& GetQualitySettings() {
    static QualitySettings settings;
    return settings;
}

}  // namespace rt
