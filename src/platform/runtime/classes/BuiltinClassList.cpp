// The runtime's built-in class list (ClassCallbacks.h): the runtime's 75 classes, the system's
// 13 (installed from above), SpriteRenderer, Sprite and SparseTexture, then the modules.
// Classes the stand-in has no code for are registered without a producer: they are known by
// name and id (and derivation), and asking for a new one gives none.
#include <utility>

#include "platform/runtime/animation/Animation.h"
#include "platform/runtime/animation/AnimationClip.h"
#include "platform/runtime/classes/ClassCallbacks.h"
#include "platform/runtime/core/ClassRegistry.h"
#include "platform/runtime/core/LogFrontEnd.h"
#include "platform/runtime/gfx/Material.h"
#include "platform/runtime/gfx/Mesh.h"
#include "platform/runtime/gfx/RenderTexture.h"
#include "platform/runtime/gfx/Shader.h"
#include "platform/runtime/gfx/Texture.h"
#include "platform/runtime/navigation/NavMesh.h"
#include "platform/runtime/navigation/NavMeshAgent.h"
#include "platform/runtime/navigation/NavMeshObstacle.h"
#include "platform/runtime/navigation/OffMeshLink.h"
#include "platform/runtime/scene/Animator.h"
#include "platform/runtime/scene/Camera.h"
#include "platform/runtime/scene/ClassIDs.h"
#include "platform/runtime/scene/Light.h"
#include "platform/runtime/scene/MeshFilter.h"
#include "platform/runtime/scene/ParticleSystem.h"
#include "platform/runtime/scene/Renderer.h"
#include "platform/runtime/scene/Transform.h"
#include "platform/runtime/terrain/TerrainData.h"

namespace rt {

namespace {

// Gives each creatable class a plain function that fits ObjectProducer, so that the table can hold
// its address. The label and mode arguments are unnamed and unused: the object comes from ordinary
// new and passes to the caller.
template <typename T>
Object* produce(MemLabelId, ObjectCreationMode) {
    return new T();
}

// One table row, made only of plain values and pointers so that the tables can be constexpr. A
// null producer makes ProduceObject return null for the id even when the class is not abstract.
struct Entry {
    int classID;
    int baseClassID;
    const char* name;
    ObjectProducer producer;
    bool isAbstract;
};

// Ids that the tables name as bases as well as register. The enum is unscoped and based on int, so
// the values go into Entry's int fields without a cast.
enum : int {
    kLevelGameManager = 3,
    kGlobalGameManager = 6,
    kGameManager = 9,
    kEditorExtension = 18,
    kNamedObject = 130,
};

// Row order becomes record order, and so the order of registration. A row may come before its
// base: GameObject names EditorExtension (18), which stands further down. That works because
// RegisterClass stores the base id without looking it up. The array has to stay constexpr at
// namespace scope, since its address is a template argument of registerEntry.
constexpr Entry kRuntimeClasses[] = {
    {kClassObject, -1, "Object", nullptr, true},
    {kClassGameObject, kEditorExtension, "GameObject", nullptr, false},
    {kClassComponent, kEditorExtension, "Component", nullptr, true},
    {kLevelGameManager, kGameManager, "LevelGameManager", nullptr, true},
    {kClassTransform, kClassComponent, "Transform", produce<Transform>, false},
    {5, kGlobalGameManager, "TimeManager", nullptr, false},
    {kGlobalGameManager, kGameManager, "GlobalGameManager", nullptr, true},
    {kClassBehaviour, kClassComponent, "Behaviour", nullptr, true},
    {kGameManager, kEditorExtension, "GameManager", nullptr, true},
    {11, kGlobalGameManager, "ResourceManager", nullptr, false},
    {12, kGlobalGameManager, "InputManager", nullptr, false},
    {13, kGlobalGameManager, "BuildSettings", nullptr, false},
    {14, kGlobalGameManager, "ScriptMapper", nullptr, false},
    {kEditorExtension, kClassObject, "EditorExtension", nullptr, true},
    {kClassCamera, kClassBehaviour, "Camera", produce<Camera>, false},
    {kClassMaterial, kNamedObject, "Material", nullptr, false},
    {kClassMeshRenderer, kClassRenderer, "MeshRenderer", produce<MeshRenderer>, false},
    {kClassRenderer, kClassComponent, "Renderer", nullptr, true},
    {kClassTexture, kNamedObject, "Texture", nullptr, true},
    {kClassTexture2D, kClassTexture, "Texture2D", produce<Texture2D>, false},
    {29, kLevelGameManager, "SceneSettings", nullptr, false},
    {30, kGlobalGameManager, "GraphicsSettings", nullptr, false},
    {kClassMeshFilter, kClassComponent, "MeshFilter", produce<MeshFilter>, false},
    {41, kClassComponent, "OcclusionPortal", nullptr, false},
    {45, kClassBehaviour, "Skybox", nullptr, false},
    {47, kGlobalGameManager, "QualitySettings", nullptr, false},
    {kClassShader, kNamedObject, "Shader", nullptr, false},
    {49, kNamedObject, "TextAsset", nullptr, false},
    {kClassMesh, kNamedObject, "Mesh", nullptr, false},
    {kClassAnimationClip, kNamedObject, "AnimationClip", nullptr, false},
    {78, kGlobalGameManager, "TagManager", nullptr, false},
    {81, kClassBehaviour, "AudioListener", nullptr, false},
    {82, kClassBehaviour, "AudioSource", nullptr, false},
    {83, kNamedObject, "AudioClip", nullptr, false},
    {kClassRenderTexture, kClassTexture, "RenderTexture", produce<RenderTexture>, false},
    {89, kClassTexture, "Cubemap", nullptr, false},
    {90, kNamedObject, "Avatar", nullptr, false},
    {92, kClassBehaviour, "GUILayer", nullptr, false},
    {kClassAnimator, kClassBehaviour, "Animator", produce<Animator>, false},
    {96, kClassRenderer, "TrailRenderer", nullptr, false},
    {102, kClassComponent, "TextMesh", nullptr, false},
    {104, kLevelGameManager, "RenderSettings", nullptr, false},
    {kClassLight, kClassBehaviour, "Light", produce<Light>, false},
    {kClassAnimation, kClassBehaviour, "Animation", produce<Animation>, false},
    {117, kClassTexture, "Texture3D", nullptr, false},
    {119, kClassBehaviour, "Projector", nullptr, false},
    {120, kClassRenderer, "LineRenderer", nullptr, false},
    {121, kNamedObject, "Flare", nullptr, false},
    {122, kClassBehaviour, "Halo", nullptr, false},
    {123, kClassBehaviour, "LensFlare", nullptr, false},
    {124, kClassBehaviour, "FlareLayer", nullptr, false},
    {128, kNamedObject, "Font", nullptr, false},
    {129, kGlobalGameManager, "PlayerSettings", nullptr, false},
    {kNamedObject, kEditorExtension, "NamedObject", nullptr, true},
    {kClassSkinnedMeshRenderer, kClassRenderer, "SkinnedMeshRenderer", produce<SkinnedMeshRenderer>, false},
    {142, kNamedObject, "AssetBundle", nullptr, false},
    {150, kNamedObject, "PreloadData", nullptr, false},
    {kClassTerrainData, kNamedObject, "TerrainData", produce<TerrainData>, false},
    {157, kLevelGameManager, "LightmapSettings", nullptr, false},
    {182, kClassComponent, "WindZone", nullptr, false},
    {kClassOffMeshLink, kClassBehaviour, "OffMeshLink", produce<OffMeshLink>, false},
    {192, kClassComponent, "OcclusionArea", nullptr, false},
    {193, kClassComponent, "Tree", nullptr, false},
    {kClassNavMesh, kNamedObject, "NavMesh", nullptr, false},
    {kClassNavMeshAgent, kClassBehaviour, "NavMeshAgent", produce<NavMeshAgent>, false},
    {196, kLevelGameManager, "NavMeshSettings", nullptr, false},
    {197, kNamedObject, "LightProbes", nullptr, false},
    {kClassParticleSystem, kClassComponent, "ParticleSystem", produce<ParticleSystem>, false},
    {199, kClassRenderer, "ParticleSystemRenderer", nullptr, false},
    {200, kNamedObject, "ShaderVariantCollection", nullptr, false},
    {205, kClassComponent, "LODGroup", nullptr, false},
    {kClassNavMeshObstacle, kClassBehaviour, "NavMeshObstacle", produce<NavMeshObstacle>, false},
    {215, kClassBehaviour, "ReflectionProbe", nullptr, false},
    {220, kClassBehaviour, "LightProbeGroup", nullptr, false},
    {227, kClassRenderer, "BillboardRenderer", nullptr, false},
};
// The same 75 is written in RegisterBuiltinClasses as the length of the index sequence. A row
// added without changing both numbers would otherwise compile and never be registered.
static_assert(sizeof(kRuntimeClasses) / sizeof(kRuntimeClasses[0]) == 75, "the runtime has 75 built-in classes");

// Kept apart from the main table because the system's classes are recorded between the two. A new
// row also needs the index count of 3 in RegisterBuiltinClasses raised.
constexpr Entry kLateClasses[] = {
    {212, kClassRenderer, "SpriteRenderer", nullptr, false},
    {213, kNamedObject, "Sprite", nullptr, false},
    {171, kClassTexture, "SparseTexture", nullptr, false},
};

// One registration callback per entry: the record holds plain functions.
template <const Entry* Table, size_t Index>
void registerEntry() {
    // Table and index are template arguments, so the function needs no parameters and fits
    // ClassCallback. For example, registerEntry<kRuntimeClasses, 5> reads the TimeManager row and
    // registers id 5 with base 6.
    const Entry& e = Table[Index];
    RegisterClass(e.classID, e.baseClassID, e.name, e.producer, e.isAbstract);
}

// The fold over the comma operator expands from left to right, which keeps the records in table
// order. This step only files records; the class registry is filled later, when runRecords calls
// them.
template <const Entry* Table, size_t... Index>
void registerAll(std::index_sequence<Index...>) {
    (RegisterClassCallbacks(Table[Index].classID, &registerEntry<Table, Index>, nullptr, nullptr, nullptr), ...);
}

// Registration functions waiting for the built-in list to run. There are two lists because they go
// in at different places: classes before kLateClasses, modules after it.
struct Extensions {
    std::vector<ClassRegistrationFunction> classes;
    std::vector<ClassRegistrationFunction> modules;
};

Extensions& extensions() {
    // Made on first use, so a static initialiser in another source file can add to it, and not
    // destroyed at exit.
    static Extensions* e = new Extensions();
    return *e;
}

// Runs the registration callbacks of the records from `first` on, then their initialisers.
void runRecords(size_t first) {
    // A reference to the live list, walked by index with the size read again at each step. A
    // callback may append a record and make the vector reallocate, which would invalidate
    // iterators.
    const std::vector<ClassCallbackRecord>& records = GetClassCallbackRecords();
    for (size_t i = first; i < records.size(); ++i)
        if (records[i].registerClass) records[i].registerClass();
    // Starts only when the registration loop is done, so an initialiser can look up classes that
    // stand later in the batch than its own. The post-initialise loop likewise waits until the
    // initialisers have run.
    for (size_t i = first; i < records.size(); ++i)
        if (records[i].initClass) records[i].initClass();
    for (size_t i = first; i < records.size(); ++i)
        if (records[i].postInitClass) records[i].postInitClass();
}

}  // namespace

// Each call replaces the whole list given before. The pointers are copied, so the caller's array
// need not outlive the call, and a count of zero or less leaves the list empty.
void SetExtensionClassRegistrations(const ClassRegistrationFunction* functions, int count) {
    Extensions& e = extensions();
    e.classes.assign(functions, functions + (count > 0 ? count : 0));
    // This test reads the registry's flags without starting the build. Before the build the
    // functions just wait in the list for RegisterBuiltinClasses.
    if (!AreBuiltinClassesRegistered()) return;
    LogMessage(kLogWarning, "The system's classes were installed after the class registry was built");
    // Taken before the functions append their records, so that only the new ones run. With 78
    // records already there, first is 78, and records 0 to 77 are not called a second time.
    const size_t first = GetClassCallbackRecords().size();
    for (ClassRegistrationFunction f : e.classes) f();
    runRecords(first);
}

void AddModuleRegistration(ClassRegistrationFunction callback) {
    if (!callback) return;
    // Also true while the built-in list is still running. A module added from inside a callback is
    // therefore run at once, and the modules vector does not grow while RegisterBuiltinClasses may
    // be looping over it.
    if (AreBuiltinClassesRegistered()) {
        const size_t first = GetClassCallbackRecords().size();
        callback();
        runRecords(first);
        return;
    }
    extensions().modules.push_back(callback);
}

// Called from registry(), which sets registeringBuiltins beforehand. The RegisterClass calls made
// under runRecords then get the partly filled registry back instead of starting this list again.
void RegisterBuiltinClasses() {
    const size_t first = GetClassCallbackRecords().size();
    registerAll<kRuntimeClasses>(std::make_index_sequence<75>());
    // These calls only append records, like the table steps around them. Their position places the
    // system's classes behind the 75 and ahead of SpriteRenderer; moving the line changes the
    // record order.
    for (ClassRegistrationFunction f : extensions().classes) f();
    registerAll<kLateClasses>(std::make_index_sequence<3>());
    for (ClassRegistrationFunction f : extensions().modules) f();
    // Runs last, when the records of both tables, the system and the modules are in place, so that
    // the three phases cover them as one batch.
    runRecords(first);
}

}  // namespace rt
