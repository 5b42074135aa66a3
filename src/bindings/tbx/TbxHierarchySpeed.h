#pragma once
// What GameObject:SetSpeedInHierarchy(speed) does to each component, by the component's
// exact class id. The scene's animator (95) takes the speed as its speed and the particle
// system (198) as its playback speed; the legacy animation component (111) sets the speed
// of its default clip's state (0 holds it still), and the system's timed show (302) its time
// scale to 1 / speed: that handler comes with its class. A speed of 0 gives the timed show an infinite
// time scale, so its show step must then simply never come due (never a NaN delay). Classes
// without a handler are left alone. Main thread only.
namespace rt {
class Component;
}

typedef void (*TbxSpeedHandler)(rt::Component* component, float speed);

// Sets (or with null removes) the handler of a class id. False when the table is full.
bool tbx_setHierarchySpeedHandler(int classID, TbxSpeedHandler handler);
// The handler of a class id; null for none.
TbxSpeedHandler tbx_hierarchySpeedHandler(int classID);
