/*
 * Keeps a bounded log of call texts with running counts per method, and builds fake Java methods
 * that write to it. A body made by recordingBody formats its arguments by the signature's type
 * letters, logs the call and then produces the result. The value helpers wrap such results as
 * jvalue.
 */
#include "platform/android/java/JavaCallLog.h"

#include <cstdio>
#include <cstring>

namespace javaside {

void JavaCallLog::add(const std::string& call) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts under the text before the parenthesis: "getX(0)" goes to "getX". Without a
    // parenthesis, find gives npos and the whole text is the key.
    ++m_counts[call.substr(0, call.find('('))];
    // Drops the oldest text at the limit; its method's count stays as it is.
    if (m_calls.size() == kKeptCalls) m_calls.pop_front();
    m_calls.push_back(call);
}

std::vector<std::string> JavaCallLog::calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::vector<std::string>(m_calls.begin(), m_calls.end());
}

int JavaCallLog::count(const std::string& method) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_counts.find(method);
    return it == m_counts.end() ? 0 : it->second;
}

void JavaCallLog::clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.clear();
    m_counts.clear();
}

std::string formatArgument(fakejvm::FakeJavaVM& vm, char kind, const jvalue& value) {
    char buf[64];
    switch (kind) {
        case 'Z': return value.z ? "true" : "false";
        case 'B': return std::to_string(value.b);
        // A char is logged as its code number, so 'A' appears as 65.
        case 'C': return std::to_string(value.c);
        case 'S': return std::to_string(value.s);
        case 'I': return std::to_string(value.i);
        case 'J': return std::to_string(value.j);
        case 'F': std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value.f)); return buf;
        case 'D': std::snprintf(buf, sizeof buf, "%g", value.d); return buf;
        default:
            if (!value.l) return "null";
            if (vm.classNameOf(value.l) == "java/lang/String") return vm.stringValue(value.l);
            return "<" + vm.classNameOf(value.l) + ">";
    }
}

fakejvm::MethodBody recordingBody(fakejvm::FakeJavaVM& vm, JavaCallLog& log, const std::string& name,
                                  const std::string& signature,
                                  std::function<jvalue(JNIEnv* env, const jvalue* args)> answer) {
    std::string kinds;
    char ret = 'V';
    fakejvm::parseSignature(signature, &kinds, &ret);
    fakejvm::FakeJavaVM* vmp = &vm;
    JavaCallLog* logp = &log;
    // The body holds plain pointers to the VM and the log, so both must outlive its last call; the
    // name, kinds and answer are copies.
    return [vmp, logp, name, kinds, answer](JNIEnv* env, jobject, const jvalue* args) -> jvalue {
        std::string call = name + "(";
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            if (i) call += ", ";
            call += formatArgument(*vmp, kinds[i], args[i]);
        }
        // Logged before answering, so calls made from within the answer appear after this one, and
        // the log's lock is not held meanwhile.
        logp->add(call + ")");
        if (answer) return answer(env, args);
        jvalue v;
        std::memset(&v, 0, sizeof v);
        return v;
    };
}

jvalue booleanValue(bool b) {
    jvalue v;
    // jvalue is a union and the flag fills just one byte of it; clearing it first leaves no stray
    // bits in the rest.
    std::memset(&v, 0, sizeof v);
    v.z = b ? JNI_TRUE : JNI_FALSE;
    return v;
}

jvalue intValue(jint i) {
    jvalue v;
    std::memset(&v, 0, sizeof v);
    v.i = i;
    return v;
}

jvalue floatValue(jfloat f) {
    jvalue v;
    std::memset(&v, 0, sizeof v);
    v.f = f;
    return v;
}

jvalue objectValue(jobject o) {
    jvalue v;
    std::memset(&v, 0, sizeof v);
    v.l = o;
    return v;
}

}  // namespace javaside
