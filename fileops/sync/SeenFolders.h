// The folders a comparison went into, each known by the folder it lies in and
// its name: what the execution of a plan goes down through, so that it enters
// only folders that are still the ones compared (or that it made itself).
// Kept by name within the parent rather than by whole path, so a tree many
// thousands of levels deep costs one name per folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "base/os/FileIdentity.h"
#include "base/strings/Westring.h"

class CSeenFolders {
public:
    void Add(const TFileIdentity& parent, const Westring& name, const TFileIdentity& folder) {
        folders[Key(parent, name)] = folder;
    }
    // The folder `name` of the folder `parent`, or null when it was not seen.
    const TFileIdentity* Find(const TFileIdentity& parent, const Westring& name) const {
        auto it = folders.find(Key(parent, name));
        return it == folders.end() ? nullptr : &it->second;
    }
    void Clear() { folders.clear(); }
    bool IsEmpty() const { return folders.empty(); }

private:
    typedef std::pair<std::pair<DWORD, uint64_t>, std::u32string> TKey;
    static TKey Key(const TFileIdentity& parent, const Westring& name) {
        return {{parent.volume, parent.index}, std::u32string(name.Data(), static_cast<size_t>(name.Length()))};
    }
    std::map<TKey, TFileIdentity> folders;
};
