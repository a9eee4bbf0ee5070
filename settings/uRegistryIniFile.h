#pragma once
// Settings kept under a registry key: each section is a subkey, each entry a value. On Windows this
// is the real registry; elsewhere a file-backed stand-in with the same key/value operations.
// Every change goes straight to the store.

#include <cstdint>
#include <memory>

#include "settings/uMarlConfigFile.h"

namespace brevak {

// Opens `key` under `root` with the Windows access mask `access`, creating the key if missing.
// Throws ERegistryException when the key can't be opened.
std::unique_ptr<TCustomIniFile> OpenRegistryIniFile(TRzRegKey root, const QString& key,
                                                    uint32_t access);

}  // namespace brevak
