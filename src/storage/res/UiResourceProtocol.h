#pragma once
// A user of resource objects. The manager calls setResource on the main thread when an
// object the user asked for is ready or has failed; `userData` is the user's record
// {request id, user} when the object itself tells its waiting users, and null for a
// call the manager deferred (the object was already ready or failed when asked for).
class ResObj;

class UiResourceProtocol {
public:
    virtual void setResource(ResObj* resource, void* userData) = 0;
    virtual ~UiResourceProtocol() {}
};
