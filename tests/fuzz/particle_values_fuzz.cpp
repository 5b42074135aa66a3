// Value texts of particle template keys of arbitrary bytes: the one-line dynamic form and its
// written form read back, the dynamic value keys ("points", "point_list", "min", ...) with
// lookups along the curve, and the helpers' vector, colour and rectangle forms and string
// utilities. The first byte picks the dynamic key; the rest is the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "base/ZorvStackStringT.h"
#include "effects/particle/DynamicAttribute.h"
#include "effects/particle/UiParticleAttribute.h"
#include "effects/particle/UiParticleDataManager.h"
#include "effects/particle/UiParticleHelper.h"
#include "effects/particle/UiParticleKeys.h"

namespace {

const uint32_t kKeys[] = {UiParticleKey::value, UiParticleKey::min, UiParticleKey::max, UiParticleKey::points,
                          UiParticleKey::point_list};
const float kProbes[] = {-1.0f, 0.0f, 0.25f, 0.5f, 0.999f, 1.0f, 2.0f, NAN, INFINITY, -INFINITY};

void probe(DynamicAttribute* value) {
    for (float t : kProbes) value->GetValue(t);
    for (int i = 0; i <= 8; ++i) value->GetCurvedValue(i / 8.0f);
    for (float u : kProbes) value->GetSpline().Interpolate(u);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zvfuzz::init();
    if (size < 1) return 0;
    UiParticleDataManager* manager = UiParticleDataManager::SharedParticleDataMgr();
    const uint8_t choice = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    // The one-line form, and what it writes, read back as the same kind with as many points.
    DynamicAttribute* value = UiParticleAttribute::ParseDynamicAttribute(text.c_str());
    ZV_FUZZ_CHECK(value != nullptr);
    probe(value);
    ZorvStackStringT<char, 1024> written;
    UiParticleAttribute::GetDynamicAttribute(value, written, 1.0f);
    DynamicAttribute* back = UiParticleAttribute::ParseDynamicAttribute(written.c_str());
    ZV_FUZZ_CHECK(back->GetType() == value->GetType());
    if (value->GetType() == DAT_CURVED) {
        ZV_FUZZ_CHECK(back->GetInterpolationType() == value->GetInterpolationType());
        ZV_FUZZ_CHECK(back->GetControlPoints().size() == value->GetControlPoints().size());
    }

    // The text as one key of a curve, then copied the way a live system copies its template.
    DynamicAttribute* curve = manager->CreateDynamicAttribute(DAT_CURVED);
    curve->SetInterpolationType((choice & 0x80) ? IT_SPLINE : IT_LINEAR);
    curve->SetAttribute(kKeys[(choice & 0x7F) % 5], text.c_str());
    probe(curve);
    DynamicAttribute* copy = CloneDynamicAttribute(curve);
    probe(copy);
    char buffer[64];
    curve->GetAttribute("point_list", buffer, sizeof(buffer));
    curve->GetAttribute("min", buffer, sizeof(buffer));

    manager->RecycleDynamicAttribute(value);
    manager->RecycleDynamicAttribute(back);
    manager->RecycleDynamicAttribute(curve);
    manager->RecycleDynamicAttribute(copy);

    e2d::Vec3 v(1, 0, 0);
    UiParticleHelper::ParseVec3(text.c_str(), &v);
    e2d::Color4F c(1, 1, 1, 1);
    UiParticleHelper::ParseColor(text.c_str(), &c);
    e2d::Rect r;
    UiParticleHelper::ParseRect(text.c_str(), &r);
    UiParticleHelper::ToString(r);
    UiParticleHelper::ParseBool(text.c_str());
    std::vector<std::string> pieces;
    UiParticleHelper::Split(pieces, text, "|, ", choice & 7, (choice & 8) != 0);
    std::size_t total = 0;
    for (const std::string& p : pieces) total += p.size();
    ZV_FUZZ_CHECK(total <= text.size());
    std::string trimmed = text;
    UiParticleHelper::Trim(trimmed);
    ZV_FUZZ_CHECK(trimmed.size() <= text.size());
    zvfuzz::clearLogs();
    return 0;
}
