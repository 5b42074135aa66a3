#pragma once
// The calls the Java side's fakes receive, as "name(arg, arg)" texts in order, and helpers to
// write a fake Java method that records its call and answers. Any thread.
//
// A player runs for hours and makes calls every frame, so the log keeps only the latest
// kKeptCalls texts; the count of each method's calls covers every call since the last clear.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/android/jni/FakeJavaVM.h"

namespace javaside {

class JavaCallLog {
public:
    static constexpr std::size_t kKeptCalls = 4096;

    void add(const std::string& call);
    // The latest calls, oldest first (at most kKeptCalls).
    std::vector<std::string> calls() const;
    // Calls of one method (the text before its '('), kept or not.
    int count(const std::string& method) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::deque<std::string> m_calls;
    std::map<std::string, int> m_counts;  // by method: one entry per method the fake has
};

// One argument as the log writes it: strings as their text ("null" for none), booleans as
// true/false, numbers in their shortest form.
std::string formatArgument(fakejvm::FakeJavaVM& vm, char kind, const jvalue& value);

// A body that records "name(args)" and then answers with `answer` (zero when none).
fakejvm::MethodBody recordingBody(fakejvm::FakeJavaVM& vm, JavaCallLog& log, const std::string& name,
                                  const std::string& signature,
                                  std::function<jvalue(JNIEnv* env, const jvalue* args)> answer = nullptr);

jvalue booleanValue(bool b);
jvalue intValue(jint i);
jvalue floatValue(jfloat f);
jvalue objectValue(jobject o);

}  // namespace javaside
