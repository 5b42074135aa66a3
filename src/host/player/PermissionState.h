#pragma once
// The Java player object's methods the UI layer asks: "getPermissionState" ("()Z"), whether
// the permission the layer needs is granted, and "getScreenSize" ("()[I"), four integers
// whose third and fourth are the width and height the game wants.
//
// The permission method is looked up once, by its resolver among the runtime's Java method
// resolvers (initJni runs them on the player class). When the Java side lacks it the resolver
// logs "resolve 123: Unable to resolve method 'getPermissionState'" and the permission reads
// as false from then on (the UI layer stays off): nothing is called through a missing id.
// Any thread: the calling thread is attached for the call when it is not.
#include "platform/runtime/player/PlayerJava.h"

class resolver_class_getPermissionState : public rt::JavaMethodResolver {
public:
    void resolve(rt::ScopedThreadAttach& attach, jclass playerClass) override;
};

// The resolver the host registers (last) in the runtime's list.
resolver_class_getPermissionState& permissionStateResolver();

// The Java side's answer; false without a player object, without the method, or when the
// call throws.
bool getPermissionState();

// The player's "getScreenSize" into out[0..3]; false (out unchanged) when it cannot be asked.
bool getJavaScreenSize(int out[4]);

// Forgets the method ids (tests between cases).
void resetPlayerMethodIds();
