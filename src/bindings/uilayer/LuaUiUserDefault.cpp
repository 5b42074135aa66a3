// ui.UserDefault: the 2D engine's user-defaults class over the system's store, which keeps the
// values in "UserDefault.kv" in the writable folder (changes reach the file on flush; the
// host also flushes when the game goes to the background and when it ends). Getters take an
// optional default. Data are byte strings (stored as their Base64 text); doubles are kept in
// single precision.
#include <string>

#include "bindings/common/GeneratedBinding.h"
#include "bindings/uilayer/LuaUiUserDefault.h"
#include "platform/engine2d/base/Data.h"
#include "storage/userdefault/UserDefaultStore.h"

namespace zvb {

ZVB_LUA_TYPE(UserDefaultStore, "ui.UserDefault");

namespace {

// The store a script holds may have been replaced since (the host drops it between plays):
// every member asks for the current one instead of trusting the pointer it was handed.
UserDefaultStore* store(UserDefaultStore*) { return UserDefaultStore::getInstance(); }

UserDefaultStore* UserDefault_getInstance() { return UserDefaultStore::getInstance(); }
std::string UserDefault_getXMLFilePath() { return UserDefaultStore::getXMLFilePath(); }
bool UserDefault_isXMLFileExist() { return UserDefaultStore::isXMLFileExist(); }

bool getBool1(UserDefaultStore* s, const char* key) { return store(s)->getBoolForKey(key); }
bool getBool2(UserDefaultStore* s, const char* key, bool value) { return store(s)->getBoolForKey(key, value); }
int getInteger1(UserDefaultStore* s, const char* key) { return store(s)->getIntegerForKey(key); }
int getInteger2(UserDefaultStore* s, const char* key, int value) { return store(s)->getIntegerForKey(key, value); }
float getFloat1(UserDefaultStore* s, const char* key) { return store(s)->getFloatForKey(key); }
float getFloat2(UserDefaultStore* s, const char* key, float value) { return store(s)->getFloatForKey(key, value); }
double getDouble1(UserDefaultStore* s, const char* key) { return store(s)->getDoubleForKey(key); }
double getDouble2(UserDefaultStore* s, const char* key, double value) {
    return store(s)->getDoubleForKey(key, value);
}
std::string getString1(UserDefaultStore* s, const char* key) { return store(s)->getStringForKey(key); }
std::string getString2(UserDefaultStore* s, const char* key, std::string value) {
    return store(s)->getStringForKey(key, value);
}
std::string getData2(UserDefaultStore* s, const char* key, std::string value) {
    e2d::Data fallback;
    fallback.copy(reinterpret_cast<const unsigned char*>(value.data()), value.size());
    const e2d::Data data = store(s)->getDataForKey(key, fallback);
    return data.isNull() ? std::string()
                         : std::string(reinterpret_cast<const char*>(data.getBytes()), data.getSize());
}
std::string getData1(UserDefaultStore* s, const char* key) { return getData2(s, key, std::string()); }

void setBool(UserDefaultStore* s, const char* key, bool value) { store(s)->setBoolForKey(key, value); }
void setInteger(UserDefaultStore* s, const char* key, int value) { store(s)->setIntegerForKey(key, value); }
void setFloat(UserDefaultStore* s, const char* key, float value) { store(s)->setFloatForKey(key, value); }
void setDouble(UserDefaultStore* s, const char* key, double value) { store(s)->setDoubleForKey(key, value); }
void setString(UserDefaultStore* s, const char* key, std::string value) { store(s)->setStringForKey(key, value); }
void setData(UserDefaultStore* s, const char* key, std::string value) {
    store(s)->setDataForKey(key, reinterpret_cast<const unsigned char*>(value.data()), value.size());
}
void flush(UserDefaultStore* s) { store(s)->flush(); }

}  // namespace

void registerUiLayerUserDefault(lua_State* L) {
    registerClass(L, classSpec<UserDefaultStore>("UserDefault", "lua_uiLayer_UserDefault_", nullptr, false),
                  {
                      {"getInstance", classFn<&UserDefault_getInstance>},
                      {"getXMLFilePath", classFn<&UserDefault_getXMLFilePath>},
                      {"isXMLFileExist", classFn<&UserDefault_isXMLFileExist>},
                      {"getBoolForKey", methodByArity<2, &getBool1, &getBool2>},
                      {"getIntegerForKey", methodByArity<2, &getInteger1, &getInteger2>},
                      {"getFloatForKey", methodByArity<2, &getFloat1, &getFloat2>},
                      {"getDoubleForKey", methodByArity<2, &getDouble1, &getDouble2>},
                      {"getStringForKey", methodByArity<2, &getString1, &getString2>},
                      {"getDataForKey", methodByArity<2, &getData1, &getData2>},
                      {"setBoolForKey", method<&setBool>},
                      {"setIntegerForKey", method<&setInteger>},
                      {"setFloatForKey", method<&setFloat>},
                      {"setDoubleForKey", method<&setDouble>},
                      {"setStringForKey", method<&setString>},
                      {"setDataForKey", method<&setData>},
                      {"flush", method<&flush>},
                  });
}

}  // namespace zvb
