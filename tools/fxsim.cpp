// fxsim: builds one particle technique from key=value pairs, runs it frame by frame and prints
// what it read and every frame's live particles as JSON lines on standard output.
// Exit codes: 0 done, 2 wrong usage (an unknown option, object kind or key).
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/FileNameHash.h"
#include "effects/particle/DynamicAttribute.h"
#include "effects/particle/MyParticleSystem.h"
#include "effects/particle/UiParticleDataManager.h"
#include "effects/particle/UiParticleRendererFactory.h"
#include "effects/particle/affectors/UiParticleAffector.h"
#include "effects/particle/emitters/UiParticleEmitter.h"
#include "effects/particle/renderers/UiParticleRenderer.h"
#include "effects/particle/technique/UiParticleTechnique.h"
#include "platform/engine2d/base/Ref.h"
#include "platform/engine2d/director/Director.h"

namespace {

// Goes to standard output for --help and -h; wrong usage gets the short message of usageError on
// standard error instead.
const char kUsage[] =
    "usage: fxsim [options] [key=value ...]\n"
    "\n"
    "Builds one particle technique from the key=value pairs (applied in order), calls srand(seed),\n"
    "runs the given number of frames and prints JSON lines: first what was read (each key with the\n"
    "value text the object reports back), then one line per frame with its live particles.\n"
    "\n"
    "options:\n"
    "  --frames N   frames to run (default 60)\n"
    "  --dt S       seconds per frame (default 0.0166667)\n"
    "  --seed N     the srand seed (default 1)\n"
    "  --help\n"
    "\n"
    "keys:\n"
    "  system.KEY=V       the particle system: cycle_total_time, scale_speed, scale_time\n"
    "  technique.KEY=V    a technique key (particle_quota, emitter_quota, is_local, tech_pos, ...)\n"
    "  render=TYPE        the renderer kind; without one the tool's own \"fxsim\" renderer, which\n"
    "                     keeps every particle until it expires and draws nothing\n"
    "  render.KEY=V       a renderer key\n"
    "  emitter=TYPE       a new emitter (Box, Circle, Line, Point, Position, Sphere, ...)\n"
    "  emitter.KEY=V      a key of the last emitter; dynamic keys take fixed:N, random:MIN,MAX,\n"
    "                     curve_linear:x y|x y|... or curve_spline:x y|...\n"
    "  emitter.dyn.KEY=T  a dynamic value in that text form, handed over as a template's dyn element\n"
    "  affector=TYPE      a new affector, placed by its weight as a template places it\n"
    "  affector.KEY=V, affector.dyn.KEY=T   the same for the last affector\n"
    "\n"
    "A particle: kind (0 visual, 1 emitter copy), emitter (its name), pos, dir (the velocity), ttl,\n"
    "total, colour (r g b a), size (w h d), rot (degrees), rect (left u, top v, right u, bottom v).\n";

// The renderer the tool uses when none is named: particles expire as the technique decides.
class FxsimRenderer : public UiParticleRenderer {
public:
    // The name is the same text main registers the factory under and hands to CreateRender.
    explicit FxsimRenderer(UiParticleTechnique* technique) : UiParticleRenderer(technique) { m_typeName = "fxsim"; }
    void Draw(const UiParticleList&, const e2d::Mat4&, int) override {}
};

// The format goes straight to fprintf with one string argument, so it must be a literal with
// exactly one %s. Text from the command line belongs in what, where a percent sign does no harm.
// The function just prints; the caller still has to return false or 2.
void usageError(const char* format, const std::string& what) {
    std::fprintf(stderr, "fxsim: ");
    std::fprintf(stderr, format, what.c_str());
    std::fprintf(stderr, "\n(fxsim --help for the usage)\n");
}

// A number as JSON: up to float precision, null for what JSON cannot hold.
std::string num(double v) {
    if (!std::isfinite(v)) return "null";
    char text[48];
    // Nine significant digits are enough to tell two neighbouring floats apart, so 0.1f prints as
    // 0.100000001. The longest such text, with sign and exponent, is far shorter than the buffer.
    std::snprintf(text, sizeof(text), "%.9g", v);
    return text;
}

std::string str(const char* text) {
    std::string out = "\"";
    for (const char* p = text ? text : ""; *p; ++p) {
        // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and fall into the
        // control character branch below, hence the unsigned copy.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string vec3(const e2d::Vec3& v) { return "[" + num(v.x) + "," + num(v.y) + "," + num(v.z) + "]"; }

// Takes the text only when strtod uses it up: "" stops at the start, "12x" leaves a rest and
// "1e999" sets errno, and each of these gives false with out untouched. strtod also reads "inf"
// and "nan", so a caller that needs a finite number has to test for it.
bool readNumber(const char* text, double* out) {
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // make a good number fail.
    errno = 0;
    const double v = std::strtod(text, &end);
    if (end == text || *end || errno) return false;
    *out = v;
    return true;
}

// What one key did, for the first line.
struct ReadBack {
    // given is the text from the command line and read the text reported back. When answered is
    // false, read is empty and printSetup writes null, which keeps "no answer" apart from an empty
    // answer.
    std::string object, type, key, given, read;
    bool answered;
};

struct Setup {
    // main releases the system at the end; the other pointers are borrowed and nothing here
    // deletes them.
    MyParticleSystem* system = nullptr;
    UiParticleTechnique* technique = nullptr;
    std::vector<ReadBack> lines;
    // The number in an object's name is its count minus one, so the first emitter is emitter0.
    int emitters = 0, affectors = 0;
    // The targets of the emitter.KEY and affector.KEY pairs that follow; null until the first one
    // has been created.
    UiParticleEmitter* lastEmitter = nullptr;
    UiParticleAffector* lastAffector = nullptr;
};

// Asks the target for the key it was just given and stores both texts side by side. A key the
// target cannot report is no error: it is recorded as unanswered.
void recordRead(Setup& s, const std::string& object, const char* type, const std::string& key, const std::string& given,
                UiParticleAttribute* target) {
    char buffer[1024];
    // The buffer is zeroed and offered one byte short, so a zero still ends the text when the
    // answer fills the whole length offered.
    std::memset(buffer, 0, sizeof(buffer));
    bool answered = target && target->GetAttribute(key.c_str(), buffer, sizeof(buffer) - 1);
    s.lines.push_back(ReadBack{object, type ? type : "", key, given, answered ? buffer : "", answered});
}

// One key=value; false (with the message written) for wrong usage.
bool apply(Setup& s, const std::string& key, const std::string& value) {
    UiParticleTechnique* t = s.technique;
    const std::string dot = ".";
    auto after = [&](const std::string& prefix) { return key.substr(prefix.size()); };
    // compare cuts the length down to what the key has, so a key shorter than the prefix is simply
    // unequal.
    auto startsWith = [&](const std::string& prefix) { return key.compare(0, prefix.size(), prefix) == 0; };

    if (startsWith("system.")) {
        const std::string k = after("system.");
        double v = 0;
        if (!readNumber(value.c_str(), &v)) {
            usageError("system.%s needs a number", k + "=" + value);
            return false;
        }
        if (k == "cycle_total_time")
            s.system->SetCycleTotalTime(static_cast<float>(v));
        else if (k == "scale_speed")
            s.system->SetScaleSpeed(static_cast<float>(v));
        else if (k == "scale_time")
            s.system->SetScaleTime(static_cast<float>(v));
        else {
            usageError("the system has no key '%s' here (cycle_total_time, scale_speed, scale_time)", k);
            return false;
        }
        // What is recorded as read is the parsed number, not an answer from the system: 1.50 is
        // given and 1.5 is read.
        s.lines.push_back(ReadBack{"system", "", k, value, num(v), true});
        return true;
    }
    // "tech." is a short form of "technique."; the two cannot be mixed up, as the fifth character
    // is a dot in one and an n in the other.
    if (startsWith("technique.") || startsWith("tech.")) {
        const std::string k = after(startsWith("tech.") ? "tech." : "technique.");
        // Setting goes by the hash of the name, while the read-back below asks with the name
        // itself.
        if (!t->SetAttribute(hashFileName(k.c_str()), value.c_str())) {
            usageError("the technique does not know the key '%s'", k);
            return false;
        }
        char buffer[1024] = {0};
        const bool answered = t->GetAttribute(k.c_str(), buffer, sizeof(buffer) - 1);
        s.lines.push_back(ReadBack{"technique", "", k, value, answered ? buffer : "", answered});
        return true;
    }
    if (key == "render") {
        if (!t->CreateRender(value.c_str(), true)) {
            usageError("no renderer kind '%s'", value);
            return false;
        }
        s.lines.push_back(ReadBack{"render", value, "type", value, t->GetRender()->GetTypeName(), true});
        return true;
    }
    if (key == "emitter") {
        // From here on emitter.KEY pairs go to this emitter, and earlier ones can no longer be
        // reached from the command line.
        s.lastEmitter = t->CreateEmitter(value.c_str());
        if (!s.lastEmitter) {
            usageError("no emitter kind '%s'", value);
            return false;
        }
        ++s.emitters;
        recordRead(s, "emitter" + std::to_string(s.emitters - 1), s.lastEmitter->GetTypeName(), "type", value, s.lastEmitter);
        return true;
    }
    if (key == "affector") {
        int index = 0;
        // The index is not used afterwards: affector0 is the first one given on the command line,
        // whatever place its weight gives it in the technique.
        s.lastAffector = t->CreateAffector(value.c_str(), index, true);
        if (!s.lastAffector) {
            usageError("no affector kind '%s'", value);
            return false;
        }
        ++s.affectors;
        recordRead(s, "affector" + std::to_string(s.affectors - 1), s.lastAffector->GetType(), "type", value, s.lastAffector);
        return true;
    }

    UiParticleAttribute* target = nullptr;
    std::string object, k;
    const char* type = "";
    if (startsWith("render.")) {
        target = t->GetRender();
        object = "render";
        k = after("render.");
        if (target) type = t->GetRender()->GetTypeName();
    } else if (startsWith("emitter.")) {
        target = s.lastEmitter;
        // Without an emitter this makes "emitter-1", but the check below returns before the name
        // is used.
        object = "emitter" + std::to_string(s.emitters - 1);
        k = after("emitter.");
        if (!target) {
            usageError("%s comes before any emitter=TYPE", key);
            return false;
        }
        type = s.lastEmitter->GetTypeName();
    } else if (startsWith("affector.")) {
        target = s.lastAffector;
        object = "affector" + std::to_string(s.affectors - 1);
        k = after("affector.");
        if (!target) {
            usageError("%s comes before any affector=TYPE", key);
            return false;
        }
        type = s.lastAffector->GetType();
    } else {
        usageError("unknown key '%s'", key);
        return false;
    }
    // Just the render. branch can arrive here with a null target; the other two have returned with
    // their own message.
    if (!target) {
        usageError("%s: there is no renderer", key);
        return false;
    }
    if (k.compare(0, 4, "dyn.") == 0) {
        // The prefix is dropped for the read-back too, so emitter.dyn.KEY is recorded under plain
        // KEY.
        k = k.substr(4);
        DynamicAttribute* dyn = UiParticleAttribute::ParseDynamicAttribute(value.c_str());
        // A target that accepts the parsed value keeps it. After a refusal it is still ours and
        // goes back to the data manager.
        if (!target->SetDynAttrib(hashFileName(k.c_str()), dyn)) {
            UiParticleDataManager::SharedParticleDataMgr()->RecycleDynamicAttribute(dyn);
            usageError("%s takes no dynamic value", object + " (" + type + ") key '" + k + "'");
            return false;
        }
    } else if (!target->SetAttribute(hashFileName(k.c_str()), value.c_str())) {
        usageError("%s", object + " (" + type + ") does not know the key '" + k + "'");
        return false;
    }
    recordRead(s, object, type, k, value, target);
    return true;
}

// Writes the whole setup as one line, so a reader can take the output line by line. The type is
// left out for the system and the technique, which record none.
void printSetup(const Setup& s) {
    std::string line = "{\"setup\":[";
    for (std::size_t i = 0; i < s.lines.size(); ++i) {
        const ReadBack& r = s.lines[i];
        if (i) line += ",";
        line += "{\"object\":" + str(r.object.c_str());
        if (!r.type.empty()) line += ",\"type\":" + str(r.type.c_str());
        line += ",\"key\":" + str(r.key.c_str()) + ",\"given\":" + str(r.given.c_str()) +
                ",\"read\":" + (r.answered ? str(r.read.c_str()) : std::string("null")) + "}";
    }
    line += "]}";
    std::puts(line.c_str());
}

// Frames count from 0 and are printed after their update, so frame 0 shows the state after the
// first dt. A particle without an emitter gets null as the emitter's name.
void printFrame(int frame, const Setup& s) {
    std::string line = "{\"frame\":" + std::to_string(frame) + ",\"time\":" + num(s.system->GetElapsed()) +
                       ",\"live\":" + std::to_string(s.technique->GetNumActiveParticles()) + ",\"particles\":[";
    bool first = true;
    for (const UiParticle* p : s.technique->GetActiveParticles()) {
        if (!first) line += ",";
        first = false;
        line += "{\"kind\":" + std::to_string(p->particleType) +
                ",\"emitter\":" + (p->emitter ? str(p->emitter->GetName()) : std::string("null")) +
                ",\"pos\":" + vec3(p->position) + ",\"dir\":" + vec3(p->direction) + ",\"ttl\":" + num(p->timeToLive) +
                ",\"total\":" + num(p->totalTimeToLive) + ",\"colour\":[" + num(p->colour.r) + "," + num(p->colour.g) +
                "," + num(p->colour.b) + "," + num(p->colour.a) + "],\"size\":[" + num(p->width) + "," + num(p->height) +
                "," + num(p->depth) + "],\"rot\":" + num(p->rotation) + ",\"rect\":[" + num(p->texRect.leftU) + "," +
                num(p->texRect.topV) + "," + num(p->texRect.rightU) + "," + num(p->texRect.bottomV) + "]}";
    }
    line += "]}";
    std::puts(line.c_str());
}

}  // namespace

// Reads the whole command line before it builds anything, so the early returns have nothing to
// tear down. The pairs are kept in their order and applied once the system and technique exist.
int main(int argc, char** argv) {
    long frames = 60;
    double dt = 1.0 / 60.0;
    long seed = 1;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i on to the value, which is why the messages below can show argv[i] as the text
        // that was turned down. It exits directly because a lambda cannot return from main.
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                usageError("%s needs a value", name);
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--frames") {
            double v = 0;
            // NaN fails the floor comparison, since it equals nothing, and infinity fails the
            // upper limit. 1e3 is taken as 1000 and 2.5 is refused. The limit also keeps the frame
            // number inside the int that printFrame takes.
            if (!readNumber(value("--frames"), &v) || v < 0 || v > 10000000 || v != std::floor(v)) {
                usageError("--frames takes a whole number from 0 to 10000000, not %s", argv[i]);
                return 2;
            }
            frames = static_cast<long>(v);
        } else if (arg == "--dt") {
            // Infinity is not below 0, so it needs the isfinite test. A step of 0 is allowed.
            if (!readNumber(value("--dt"), &dt) || !std::isfinite(dt) || dt < 0) {
                usageError("--dt takes a number of seconds of 0 or more, not %s", argv[i]);
                return 2;
            }
        } else if (arg == "--seed") {
            double v = 0;
            // The limit is the largest 32-bit unsigned number, as srand takes an unsigned value.
            if (!readNumber(value("--seed"), &v) || v < 0 || v > 4294967295.0 || v != std::floor(v)) {
                usageError("--seed takes a whole number from 0 to 4294967295, not %s", argv[i]);
                return 2;
            }
            seed = static_cast<long>(v);
        } else if (arg.compare(0, 2, "--") == 0) {
            // Arguments with a single dash are not caught here: -x=1 becomes a pair and apply
            // refuses it as an unknown key.
            usageError("unknown option %s", arg);
            return 2;
        } else {
            // The first equals sign splits the pair, so a=b=c gives key a and value b=c. An empty
            // value is allowed, an empty key is not.
            const std::size_t eq = arg.find('=');
            if (eq == std::string::npos || eq == 0) {
                usageError("'%s' is not key=value", arg);
                return 2;
            }
            pairs.emplace_back(arg.substr(0, eq), arg.substr(eq + 1));
        }
    }

    UiParticleDataManager* manager = UiParticleDataManager::SharedParticleDataMgr();
    // Has to come before CreateRender asks for the kind "fxsim" below.
    manager->AddRendererFactory(new UiParticleRendererFactoryOf<FxsimRenderer>("fxsim"));
    Setup s;
    s.system = new MyParticleSystem("fxsim");
    s.technique = s.system->CreateTechnique();
    bool named = false;
    // The tool's own renderer is created before the pairs are applied, and only when no render
    // pair stands anywhere among them.
    for (const auto& kv : pairs) named = named || kv.first == "render";
    if (!named) s.technique->CreateRender("fxsim", true);

    int status = 0;
    // The first pair that fails ends the loop. Nothing is then printed as JSON, but the teardown
    // below still runs.
    for (const auto& kv : pairs) {
        if (!apply(s, kv.first, kv.second)) {
            status = 2;
            break;
        }
    }
    if (status == 0) {
        printSetup(s);
        // Seeding comes after the setup, so numbers drawn with rand while objects were being built
        // do not shift the sequence the frames see.
        std::srand(static_cast<unsigned>(seed));
        for (long f = 0; f < frames; ++f) {
            s.system->update(static_cast<float>(dt));
            printFrame(static_cast<int>(f), s);
        }
    }
    // The system is released before the data manager is purged, as that manager takes back pooled
    // objects such as dynamic attributes.
    s.system->release();
    UiParticleDataManager::PurgeParticleDataMgr();
    e2d::AutoreleasePool::getInstance()->clear();
    e2d::Director::destroyInstance();
    return status;
}
