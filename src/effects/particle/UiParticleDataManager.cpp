/*
 * Holds what particle effects share: factories found by the hash of their type name, template
 * systems in a vector sorted by name hash, and a stack of spare dynamic values. Creating an
 * emitter, affector or renderer looks up its factory and lets that build the object. The
 * constructor registers the factories before it makes the reader and the empty template; the
 * destructor releases the templates first, while the spares can still take back their values, and
 * deletes the spares last.
 */
#include "effects/particle/UiParticleDataManager.h"

#include <algorithm>

#include "base/FileNameHash.h"
#include "effects/particle/DynamicAttribute.h"
#include "effects/particle/MyParticleSystem.h"
#include "effects/particle/UiParticleAffectorFactory.h"
#include "effects/particle/UiParticleEmitterFactory.h"
#include "effects/particle/UiParticleRendererFactory.h"
#include "effects/particle/UiParticleSystemReader.h"

namespace {

// Set by the constructor itself, and cleared only after the destructor has finished.
UiParticleDataManager* s_instance = nullptr;

template <class Factory>
void addFactory(VectorMap<uint32_t, Factory*>& map, Factory* factory) {
    if (!factory) return;
    // The map owns its factories. A second factory whose type has the same hash replaces and
    // deletes the first, while adding the same pointer again changes nothing. The slot of a new
    // hash has to start as null, since it is passed to delete.
    Factory*& slot = map[hashFileName(factory->GetType().c_str())];
    if (slot != factory) delete slot;
    slot = factory;
}

template <class Factory>
Factory* findFactory(const VectorMap<uint32_t, Factory*>& map, const char* type) {
    if (!type) return nullptr;
    auto it = map.find(hashFileName(type));
    return it == map.end() ? nullptr : it->second;
}

template <class Factory>
void destroyFactory(VectorMap<uint32_t, Factory*>& map, const char* type) {
    if (!type) return;
    auto it = map.find(hashFileName(type));
    if (it == map.end()) return;
    // The factory is deleted while the iterator is still valid; erasing first would lose the
    // pointer.
    delete it->second;
    map.erase(it);
}

template <class Factory>
void destroyAll(VectorMap<uint32_t, Factory*>& map) {
    for (auto& entry : map) delete entry.second;
    map.clear();
}

}  // namespace

const char* const UiParticleDataManager::EMPTY_PS_NAME = "uilayer_empty_ps";

UiParticleDataManager* UiParticleDataManager::SharedParticleDataMgr() {
    if (!s_instance) s_instance = new UiParticleDataManager();
    return s_instance;
}

// The next call of SharedParticleDataMgr builds a new manager with new factories, so factory
// pointers kept from the old one must not be used afterwards.
void UiParticleDataManager::PurgeParticleDataMgr() {
    if (!s_instance) return;
    // The pointer stays set while the manager goes: templates that hand their dynamic values
    // back reach this manager, not a new one.
    delete s_instance;
    s_instance = nullptr;
}

bool UiParticleDataManager::exists() { return s_instance != nullptr; }

UiParticleDataManager::UiParticleDataManager()
    : m_textureFolder("assets/effect/texture/"),
      m_meshFolder("assets/effect/mesh/"),
      m_scriptFolder("assets/effect/script/") {
    // Set before the first template is made: making one may already ask for the manager.
    if (!s_instance) s_instance = this;
    RegisterBuiltinFactories();
    m_reader = new UiParticleSystemReader();
    InitEmptyParticleSystem();
}

UiParticleDataManager::~UiParticleDataManager() {
    // Templates go first because their dynamic values come back through RecycleDynamicAttribute;
    // at this point they still join the spares and are deleted with them below.
    DestoryAllTemplateSystem();
    destroyAll(m_emitterFactories);
    destroyAll(m_affectorFactories);
    destroyAll(m_rendererFactories);
    delete m_reader;
    m_reader = nullptr;
    // From here on a returned value is deleted at once: pushing it onto the vector during the loop
    // could move the elements being walked.
    m_deletingSpares = true;
    for (DynamicAttribute* value : m_spareDynamicAttributes) delete value;
    m_spareDynamicAttributes.clear();
}

void UiParticleDataManager::AddEmitterFactory(UiParticleEmitterFactory* factory) { addFactory(m_emitterFactories, factory); }
void UiParticleDataManager::AddAffectorFactory(UiParticleAffectorFactory* factory) { addFactory(m_affectorFactories, factory); }
void UiParticleDataManager::AddRendererFactory(UiParticleRendererFactory* factory) { addFactory(m_rendererFactories, factory); }

UiParticleEmitterFactory* UiParticleDataManager::GetEmitterFactory(const char* type) const {
    return findFactory(m_emitterFactories, type);
}
UiParticleAffectorFactory* UiParticleDataManager::GetAffectorFactory(const char* type) const {
    return findFactory(m_affectorFactories, type);
}
UiParticleRendererFactory* UiParticleDataManager::GetRendererFactory(const char* type) const {
    return findFactory(m_rendererFactories, type);
}

// An unknown or null type gives null, so callers have to check the result before using it.
UiParticleEmitter* UiParticleDataManager::CreateEmitter(const char* type, UiParticleTechnique* technique) const {
    UiParticleEmitterFactory* factory = GetEmitterFactory(type);
    return factory ? factory->CreateEmitter(technique) : nullptr;
}
UiParticleAffector* UiParticleDataManager::CreateAffector(const char* type, UiParticleTechnique* technique) const {
    UiParticleAffectorFactory* factory = GetAffectorFactory(type);
    return factory ? factory->CreateAffector(technique) : nullptr;
}
UiParticleRenderer* UiParticleDataManager::CreateRenderer(const char* type, UiParticleTechnique* technique) const {
    UiParticleRendererFactory* factory = GetRendererFactory(type);
    return factory ? factory->CreateRenderer(technique) : nullptr;
}

void UiParticleDataManager::DestroyEmitterFactory(const char* type) { destroyFactory(m_emitterFactories, type); }
void UiParticleDataManager::DestroyAffectorFactory(const char* type) { destroyFactory(m_affectorFactories, type); }
void UiParticleDataManager::DestoryRendererFactory(const char* type) { destroyFactory(m_rendererFactories, type); }

namespace {
// Compares an entry with a bare hash, which lets lower_bound search the sorted vector without
// building a dummy entry.
bool hashBelow(const std::pair<uint32_t, MyParticleSystem*>& entry, uint32_t hash) { return entry.first < hash; }
}  // namespace

MyParticleSystem* UiParticleDataManager::GetTemplate(const char* name) const {
    if (!name) return nullptr;
    const uint32_t hash = hashFileName(name);
    auto it = std::lower_bound(m_templates.begin(), m_templates.end(), hash, hashBelow);
    // lower_bound stops at the first hash not below the wanted one, which may belong to another
    // template, hence the equality test. Names are not compared, so two names with one hash count
    // as the same template.
    return (it != m_templates.end() && it->first == hash) ? it->second : nullptr;
}

MyParticleSystem* UiParticleDataManager::CreateTemplate(const char* name) {
    if (!name || !*name) return nullptr;
    const uint32_t hash = hashFileName(name);
    auto it = std::lower_bound(m_templates.begin(), m_templates.end(), hash, hashBelow);
    // A taken name gives null, not the existing template; callers that want that one use
    // GetTemplate.
    if (it != m_templates.end() && it->first == hash) return nullptr;
    MyParticleSystem* system = new MyParticleSystem(name);
    // Inserting at the search position keeps the vector sorted, which every lookup relies on: with
    // hashes 10 and 30, a new 20 finds the entry of 30 and lands before it. The vector takes over
    // the reference the system was made with.
    m_templates.insert(it, TemplateEntry(hash, system));
    return system;
}

void UiParticleDataManager::DestoryTemplate(const char* name) {
    if (!name) return;
    const uint32_t hash = hashFileName(name);
    auto it = std::lower_bound(m_templates.begin(), m_templates.end(), hash, hashBelow);
    if (it == m_templates.end() || it->first != hash) return;
    // Copied out because erasing the entry invalidates the iterator.
    MyParticleSystem* system = it->second;
    // Out of the cache first: what the template's destruction does cannot find it any more.
    m_templates.erase(it);
    system->release();
}

void UiParticleDataManager::DestoryAllTemplateSystem() {
    std::vector<TemplateEntry> templates;
    // The list is emptied before the first release, so a lookup made during a template's
    // destruction finds nothing and cannot disturb the loop.
    templates.swap(m_templates);
    for (TemplateEntry& entry : templates) entry.second->release();
}

void UiParticleDataManager::InitEmptyParticleSystem() {
    // CreateTemplate answers null when the name is already present, so the mark is set only on a
    // newly made system.
    if (MyParticleSystem* system = CreateTemplate(EMPTY_PS_NAME)) system->SetIsTemplate(true);
}

MyParticleSystem* UiParticleDataManager::ParseScript(const char* path, const char* name) {
    return m_reader ? m_reader->ParseFile(path, name) : nullptr;
}

void UiParticleDataManager::SaveScript(MyParticleSystem* system, const char* path) {
    if (m_reader) m_reader->SaveScript(system, path);
}

DynamicAttribute* UiParticleDataManager::CreateDynamicAttribute(uint32_t kind) {
    if (m_spareDynamicAttributes.empty()) return new DynamicAttribute(kind);
    DynamicAttribute* value = m_spareDynamicAttributes.back();
    m_spareDynamicAttributes.pop_back();
    // Reset clears the numbers and the curve but not the interpolation, so whoever asks for a
    // curve has to set that as well.
    value->Reset(kind);
    return value;
}

void UiParticleDataManager::RecycleDynamicAttribute(DynamicAttribute* value) {
    if (!value) return;
    if (m_deletingSpares) {
        delete value;
        return;
    }
    // The value must have no holder left and must not be listed already; otherwise a later
    // CreateDynamicAttribute would give one object to two owners.
    m_spareDynamicAttributes.push_back(value);
}
