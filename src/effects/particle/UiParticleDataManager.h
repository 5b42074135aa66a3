#pragma once
// The one shared registry of the particle system: the factories that make emitters, affectors
// and renderers by the type names of the template files, one cached template system per
// template name, the template reader, the folders of particle textures, meshes and template
// files, and the spare dynamic values that destroyed emitters and affectors hand back.
//
// Names (type names and template names) are matched by their hashFileName, so the case of the
// letters A-Z does not matter ("circle" finds "Circle").
//
// Plugging a kind in: its factory (UiParticleEmitterFactory, UiParticleAffectorFactory or
// UiParticleRendererFactory; the ...FactoryOf template makes one for a kind built as
// `new Kind(technique)`) gets one row in UiParticleBuiltinFactories.cpp, in the order of
// that file; the manager registers the rows when it is made. Its keys are the constants of
// UiParticleKeys.h (see UiParticleAttribute.h).
//
// Made on first use, deleted by PurgeParticleDataMgr (the 2D director's end calls it). Main
// thread only, no lock.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "base/VectorMap.h"
#include "base/ZorvStackStringT.h"
#include "platform/engine2d/base/Ref.h"

class DynamicAttribute;
class MyParticleSystem;
class UiParticleAffector;
class UiParticleAffectorFactory;
class UiParticleEmitter;
class UiParticleEmitterFactory;
class UiParticleRenderer;
class UiParticleRendererFactory;
class UiParticleSystemReader;
class UiParticleTechnique;

class UiParticleDataManager : public e2d::Ref {
public:
    // The built-in template without techniques.
    static const char* const EMPTY_PS_NAME;

    // The manager, made on the first call.
    static UiParticleDataManager* SharedParticleDataMgr();
    // Deletes the manager when there is one; the next SharedParticleDataMgr makes a new one.
    // While the manager goes, SharedParticleDataMgr still gives it (so that what its
    // templates hand back lands in its spares) until its templates are gone.
    static void PurgeParticleDataMgr();
    static bool exists();

    // Factories. An added factory takes the place of one registered under the same name; the
    // manager owns it (null is ignored).
    void AddEmitterFactory(UiParticleEmitterFactory* factory);
    void AddAffectorFactory(UiParticleAffectorFactory* factory);
    void AddRendererFactory(UiParticleRendererFactory* factory);
    UiParticleEmitterFactory* GetEmitterFactory(const char* type) const;
    UiParticleAffectorFactory* GetAffectorFactory(const char* type) const;
    UiParticleRendererFactory* GetRendererFactory(const char* type) const;
    // A new object of the named kind for the technique, owned by the caller; null for a name
    // no factory has.
    UiParticleEmitter* CreateEmitter(const char* type, UiParticleTechnique* technique) const;
    UiParticleAffector* CreateAffector(const char* type, UiParticleTechnique* technique) const;
    UiParticleRenderer* CreateRenderer(const char* type, UiParticleTechnique* technique) const;
    void DestroyEmitterFactory(const char* type);
    void DestroyAffectorFactory(const char* type);
    void DestoryRendererFactory(const char* type);
    std::size_t GetEmitterFactoryCount() const { return m_emitterFactories.size(); }
    std::size_t GetAffectorFactoryCount() const { return m_affectorFactories.size(); }
    std::size_t GetRendererFactoryCount() const { return m_rendererFactories.size(); }

    // Templates.
    MyParticleSystem* GetTemplate(const char* name) const;
    bool IsParticleTemplateExist(const char* name) const { return GetTemplate(name) != nullptr; }
    // A new template of that name (not yet marked as template); null for a null or empty name
    // and for a name already present.
    MyParticleSystem* CreateTemplate(const char* name);
    void DestoryTemplate(const char* name);
    void DestoryAllTemplateSystem();
    // The template EMPTY_PS_NAME, marked as template, without techniques.
    void InitEmptyParticleSystem();
    std::size_t GetTemplateCount() const { return m_templates.size(); }
    // Reads the template file at `path` as the template `name` through the reader.
    MyParticleSystem* ParseScript(const char* path, const char* name);
    void SaveScript(MyParticleSystem* system, const char* path);
    UiParticleSystemReader* GetReader() const { return m_reader; }
    void ReleaseCount(const char* name) { (void)name; }
    void dumpRes() {}

    // Dynamic values. A value of `kind` (1 fixed, 2 random, 3 curved; 0 for a clone): the
    // spare handed back last, reset to that kind (it keeps its interpolation), or a new one
    // with its numbers at 0, no points and linear interpolation. The caller owns it.
    DynamicAttribute* CreateDynamicAttribute(uint32_t kind);
    // Takes a value back as a spare (null is ignored); the manager deletes the spares when it
    // goes.
    void RecycleDynamicAttribute(DynamicAttribute* value);
    std::size_t GetSpareDynamicAttributeCount() const { return m_spareDynamicAttributes.size(); }

    // The folders the renderers put before texture names, the entity renderer before mesh
    // names and the particle system before template names (followed by ".xml").
    const char* GetTextureFolder() const { return m_textureFolder.c_str(); }
    const char* GetMeshFolder() const { return m_meshFolder.c_str(); }
    const char* GetScriptFolder() const { return m_scriptFolder.c_str(); }

private:
    UiParticleDataManager();
    ~UiParticleDataManager() override;
    // The rows of UiParticleBuiltinFactories.cpp.
    void RegisterBuiltinFactories();

    typedef std::pair<uint32_t, MyParticleSystem*> TemplateEntry;
    std::vector<TemplateEntry> m_templates;
    VectorMap<uint32_t, UiParticleEmitterFactory*> m_emitterFactories;
    VectorMap<uint32_t, UiParticleAffectorFactory*> m_affectorFactories;
    VectorMap<uint32_t, UiParticleRendererFactory*> m_rendererFactories;
    UiParticleSystemReader* m_reader = nullptr;
    ZorvStackStringT<char, 256> m_textureFolder;
    ZorvStackStringT<char, 256> m_meshFolder;
    ZorvStackStringT<char, 256> m_scriptFolder;
    std::vector<DynamicAttribute*> m_spareDynamicAttributes;
    // Set while the spares are being deleted: a value handed back then is deleted at once.
    bool m_deletingSpares = false;
};
