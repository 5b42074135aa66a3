#pragma once
// The global package: the package of the first front slot of the 3D search table, which
// receives the entries of a patch archive flagged kEntryGlobal. The virtual file system owns
// that table and installs the resolver in vfsInit; until one is installed there is no global
// package.
#include "storage/package/IPackage.h"

namespace zp {

class Package;

typedef IPackage* (*GlobalPackageResolver)();

// Installs the resolver (null removes it). Safe to call from any thread.
void setGlobalPackageResolver(GlobalPackageResolver resolver);
// The current global package, or null.
IPackage* getGlobalPackage();

}  // namespace zp
