#pragma once
// The runtime's quality manager: the quality levels (each with its shadows mode, shadow
// distance, anti-aliasing and anisotropic-texture setting), the current level, and the
// system's runtime switches behind them. The switches are not serialized and are global for
// the game, not per level; only the constructor (and Reset) sets their defaults. The render
// code that reads them comes with the system's render features. Main thread only.
#include <string>
#include <vector>

namespace rt {

struct QualityLevel {
    std::string name;
    int shadows = 2;  // 0 none, 1 hard only, 2 all
    float shadowDistance = 40.0f;
    int antiAliasing = 0;
    int anisotropicTextures = 1;
    int shadowCascades = 1;  // of a directional light's shadow map, with screen-space shadows
};

class QualitySettings {
public:
    QualitySettings();
    // The levels and switches as the constructor leaves them.
    void Reset();

    int GetQualitySettingsCount() const { return static_cast<int>(m_QualitySettings.size()); }
    int GetCurrentIndex() const { return m_CurrentQuality; }
    // Levels outside the list are refused (false, logged).
    bool SetCurrentIndex(int index);
    QualityLevel& GetCurrent() { return m_QualitySettings[static_cast<size_t>(m_CurrentQuality)]; }
    const QualityLevel& GetCurrent() const { return m_QualitySettings[static_cast<size_t>(m_CurrentQuality)]; }
    QualityLevel& GetLevel(int index) { return m_QualitySettings[static_cast<size_t>(index)]; }

    // The setters of the current level.
    void SetAntiAliasing(int samples);
    void SetAnisotropicTextures(int mode);
    void SetShadowDistance(float distance);
    void SetShadowResolution(int resolution) { m_ShadowResolution = resolution; }

    std::vector<QualityLevel> m_QualitySettings;
    int m_CurrentQuality = 0;

    // The system's runtime switches, in this order, with these defaults.
    float m_BufferScaleFactor = 1.0f;
    bool m_AfterPostGrab = false;
    bool m_UseDepthRT = false;
    float m_DepthRTScale = 0.5f;
    bool m_BinShaderCache = true;
    bool m_ShaderSkin = false;
    int m_ShadowResolution = 1024;
    bool m_LightmappedShadow = true;
};

QualitySettings& GetQualitySettings();

}  // namespace rt
