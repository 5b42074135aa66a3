#pragma once
// The image picker as scripts use it: picking a photo or taking one (the platform's part),
// and moving pictures between the device and the game's server. Results reach the one
// listener as (kind, text):
//   1 a picture was picked or taken   the saved image's path
//   2 an upload finished              the server's whole answer
//   3 a download finished             the written file's path
//   4 a file download finished        the written file's path
// The platform reports a saved image as the 2D custom event "ImagePickerEvent" carrying the
// path text; the picker hears it on the main thread and reports kind 1.
//
// Pictures are kept in the picture folder, the writable path followed by "head". A picture
// name is one path component: an empty name, "/", "\\", "." and ".." are refused with a log
// line, so nothing is written outside the folder. Downloads go through the 2D engine's HTTP
// client and report from its answer on the main thread; uploads run at once on the calling
// thread (they stall it for the whole transfer) and report once, after the transfer completed
// without error. TLS verification stays on for both.
//
// Main thread only.
#include <functional>
#include <memory>
#include <string>

namespace e2d {
class EventDispatcher;
class EventListenerCustom;
}  // namespace e2d

class ImagePickerProtocol {
public:
    enum Kind { kPicked = 1, kUploaded = 2, kDownloaded = 3, kFileDownloaded = 4 };
    typedef std::function<void(int kind, const std::string& text)> Listener;

    static constexpr const char* kEventName = "ImagePickerEvent";
    static constexpr const char* kDownloadTag = "downLoad tag 1";

    // Listens for "ImagePickerEvent" on the director's event dispatcher.
    ImagePickerProtocol();
    // removeListener, then the event listener goes.
    virtual ~ImagePickerProtocol();
    ImagePickerProtocol(const ImagePickerProtocol&) = delete;
    ImagePickerProtocol& operator=(const ImagePickerProtocol&) = delete;

    virtual void openPhoto() {}
    virtual void openCamera() {}

    void setListener(Listener listener);
    // A Lua function handle as the listener: it gets (kind as an integer, text as a string)
    // through the 2D script engine. The handle is released when the listener is replaced or
    // removed, or the picker goes.
    void setLuaListener(int handler);
    // Ends the upload helper's current answer function and drops the listener.
    void removeListener();

    // GET `url` at once; on success the body is written to the picture folder + "/" + name,
    // then (3, that path). A failed answer writes the 2D debug line "error %s" and nothing
    // else. False when refused before sending (a bad name, no picture folder).
    bool download(const std::string& url, const std::string& name);
    // GET `url`; on success the body is written to `path` (its missing folders made first),
    // then (4, path). A failure logs and reports nothing. False for an empty path.
    bool downloadFile(const std::string& url, const std::string& path);
    // Uploads the file at `path` (the form part "image"); nothing when it does not exist.
    // (2, whole answer) once the transfer completed. True when it was reported.
    bool upload(const std::string& url, const std::string& path);
    // Copies the file `source` (read through the 2D file utilities) to the picture folder +
    // "/" + name. No listener call. True when written.
    bool save(const std::string& source, const std::string& name);

    // The writable path + "head".
    static std::string pictureFolder();
    // One path component that names a file.
    static bool isPictureName(const std::string& name);

protected:
    // The listener, when one is set (copied first: it may replace itself).
    void report(int kind, const std::string& text);

private:
    bool get(const std::string& url, const std::string& target, int kind);

    Listener m_listener;
    e2d::EventDispatcher* m_dispatcher = nullptr;  // held while the event listener is on it
    e2d::EventListenerCustom* m_eventListener = nullptr;
    // Answers of downloads may come after the picker went: they check this first.
    std::shared_ptr<bool> m_alive;
};
