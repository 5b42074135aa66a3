#pragma once
// A synchronous upload of one file as the form part "image", run on the calling thread.
// While the answer arrives the current done function gets the whole response text received
// so far, after each piece. There is one current done function for the process, replaced by
// each sendRequest and dropped by destory; both belong to the main thread, which is where
// uploads run.
#include <functional>
#include <string>

class HttpUpLoad {
public:
    typedef std::function<void(const std::string& responseText)> DoneFunc;

    // True when the transfer completed without a libcurl error (the HTTP status is not
    // judged: the server's answer goes to the done function whatever it is).
    static bool sendRequest(const char* url, const char* filePath, DoneFunc done);
    // Drops the current done function; pieces still to come reach nobody.
    static void destory();
};
